// Where the 1920 × 1080 canvas lands in a framebuffer of another size: scaled to fit, centred,
// with bars on the sides that are left over.
#pragma once

#include "platform/ui/geometry.h"

namespace ww::desktop {

struct Letterbox {
  int x = 0, y = 0;  // the canvas's top left in framebuffer pixels, from the top left
  int width = 0, height = 0;
  float scale = 1;  // framebuffer pixels per canvas unit

  static Letterbox Fit(int framebufferWidth, int framebufferHeight);
  ui::Vec2 ToCanvas(ui::Vec2 pixel) const {
    return {(pixel.x - static_cast<float>(x)) / scale, (pixel.y - static_cast<float>(y)) / scale};
  }
};

}  // namespace ww::desktop
