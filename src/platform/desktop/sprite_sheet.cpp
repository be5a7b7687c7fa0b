// Sprite lookup, with the names common UI kits use mapped onto the built-in shapes.
#include "platform/desktop/sprite_sheet.h"

#include <utility>

#include "platform/desktop/sprite_factory.h"

namespace ww::desktop {
namespace {

// Each pair is an alias and the built-in name whose finished sprite the constructor copies. Lookup
// is case-sensitive, so "Knob" and "knob" are separate keys.
constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
    {"UISprite", "panel"}, {"Background", "panel"},    {"InputFieldBackground", "panel"},
    {"Knob", "knob"},      {"Checkmark", "checkmark"}, {"DropdownArrow", "arrowDown"},
    {"pill", "fillBar"},   {"bar", "fillBar"},         {"dot", "circle"}};

}  // namespace

SpriteSheet::SpriteSheet(Atlas& atlas, const core::Log& log) : log_(log) {
  for (const SpriteImage& image : MakeBuiltInSprites()) {
    const auto region = atlas.Add(image.width, image.height, image.rgba.data(), image.width * 4);
    if (!region) {
      log_.Line("sprites: no atlas room for '" + image.name + "'");
      // A sprite that did not fit gets no map entry, so its aliases are skipped too and Get falls
      // back to white_.
      continue;
    }
    Sprite sprite{*region, {}, {}};
    for (std::size_t side = 0; side < 4; ++side) {
      sprite.borderPixels[side] = static_cast<float>(image.border[side]);
      // borderPixels stays in picture pixels while border is in canvas units: a 32-pixel border at
      // 0.5 units per pixel becomes 16.
      sprite.border[side] = sprite.borderPixels[side] * image.unitsPerPixel;
    }
    sprites_[image.name] = sprite;
  }
  for (const auto& [alias, name] : kAliases) {
    if (auto it = sprites_.find(name); it != sprites_.end()) sprites_[std::string(alias)] = it->second;
  }
  // Has to follow the loop, since it covers only what has been added by now.
  atlas.KeepAddedSoFar();
  if (auto it = sprites_.find("white"); it != sprites_.end()) white_ = it->second;
}

bool SpriteSheet::Has(std::string_view name) const { return sprites_.contains(name); }

const Sprite& SpriteSheet::Get(std::string_view name) const {
  if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
  // emplace reports true only on the first insertion, which keeps a name asked for every frame
  // from flooding the log.
  if (reported_.emplace(name).second) {
    log_.Line("sprites: no sprite named '" + std::string(name) + "'; drawn plain");
  }
  return white_;
}

}  // namespace ww::desktop
