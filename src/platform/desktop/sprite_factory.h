// The built-in sprites, drawn in code from distance functions: rounded panels and buttons, circles
// and markers, fill bars, check marks, arrows and the token badges. Grey shapes with alpha, tinted
// when drawn.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ww::desktop {

struct SpriteImage {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // premultiplied
  // Nine-slice borders in pixels: left, top, right, bottom; all zero stretches the whole image.
  std::array<int, 4> border{0, 0, 0, 0};
  // Sprites are drawn at twice the canvas resolution, so that they stay sharp in larger windows.
  float unitsPerPixel = 0.5f;
};

std::vector<SpriteImage> MakeBuiltInSprites();

}  // namespace ww::desktop
