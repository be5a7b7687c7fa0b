// The built-in sprites: every sprite a shipped layout names exists (an unknown one is drawn as a
// plain tinted square), and the token badges carry a dark glyph or outline on their tint, so that
// they read as more than a coloured dot.
#include "platform/desktop/sprite_factory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/core/log.h"
#include "platform/desktop/atlas.h"
#include "platform/desktop/sprite_sheet.h"

namespace ww::desktop {
namespace {

void CollectSprites(const nlohmann::json& node, std::set<std::string>& names) {
  if (node.is_object()) {
    if (auto it = node.find("sprite"); it != node.end() && it->is_string())
      names.insert(it->get<std::string>());
    for (const auto& [key, value] : node.items()) CollectSprites(value, names);
  } else if (node.is_array()) {
    for (const auto& value : node) CollectSprites(value, names);
  }
}

TEST(SpriteFactory, EverySpriteThatALayoutNamesIsBuiltIn) {
  core::Log log;
  Atlas atlas;
  const SpriteSheet sheet(atlas, log);
  int layouts = 0;
  for (const auto& entry : std::filesystem::directory_iterator(WW_ASSETS_DIR "/scenes")) {
    if (entry.path().extension() != ".json") continue;
    ++layouts;
    std::set<std::string> names;
    CollectSprites(nlohmann::json::parse(std::ifstream(entry.path())), names);
    for (const std::string& name : names)
      EXPECT_TRUE(sheet.Has(name)) << entry.path().filename() << ": " << name;
  }
  EXPECT_GT(layouts, 0);
}

// Shares of the badge's visible pixels that are tint (bright) and ink (dark).
struct Contrast {
  double tint = 0;
  double ink = 0;
};

Contrast Measure(const SpriteImage& image) {
  int visible = 0, tint = 0, ink = 0;
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    const int alpha = image.rgba[i + 3];
    if (alpha < 250) continue;
    ++visible;
    const int value = image.rgba[i];  // premultiplied, and opaque here
    if (value >= 230) ++tint;
    if (value <= 50) ++ink;
  }
  if (visible == 0) return {};
  return {static_cast<double>(tint) / visible, static_cast<double>(ink) / visible};
}

TEST(SpriteFactory, TokenBadgesShowADarkGlyphOrOutlineOnTheirTint) {
  std::set<std::string> badges = {"boltMark", "clownBadge", "linkBadge", "crownBadge", "targetRing"};
  for (const SpriteImage& image : MakeBuiltInSprites()) {
    if (!badges.erase(image.name)) continue;
    const Contrast contrast = Measure(image);
    EXPECT_GT(contrast.tint, 0.25) << image.name;
    EXPECT_GT(contrast.ink, 0.15) << image.name;
  }
  EXPECT_TRUE(badges.empty()) << "missing: " << *badges.begin();
}

}  // namespace
}  // namespace ww::desktop
