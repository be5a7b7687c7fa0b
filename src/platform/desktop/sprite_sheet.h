// The built-in sprites packed into the atlas and found by name.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/desktop/atlas.h"

namespace ww::desktop {

struct Sprite {
  AtlasRegion region;
  std::array<float, 4> border{0, 0, 0, 0};  // nine-slice borders in canvas units: left, top, right, bottom
  std::array<float, 4> borderPixels{0, 0, 0, 0};  // the same in the sprite's pixels
  bool Sliced() const { return border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0; }
};

class SpriteSheet {
 public:
  // Packs every built-in sprite into atlas and keeps them there across atlas resets.
  SpriteSheet(Atlas& atlas, const core::Log& log);

  // An unknown name is logged once and drawn as a plain white sprite.
  const Sprite& Get(std::string_view name) const;
  bool Has(std::string_view name) const;
  const Sprite& white() const { return white_; }
  // The plain white sprite, which draws its tint and nothing else.
  bool IsPlain(const Sprite& sprite) const {
    return sprite.region.page == white_.region.page && sprite.region.x == white_.region.x &&
           sprite.region.y == white_.region.y;
  }

 private:
  const core::Log& log_;
  std::map<std::string, Sprite, std::less<>> sprites_;
  Sprite white_;
  mutable std::set<std::string, std::less<>> reported_;
};

}  // namespace ww::desktop
