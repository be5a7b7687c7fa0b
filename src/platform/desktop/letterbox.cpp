// The fit keeps whole pixels at the edges, so that snapped text stays on the pixel grid.
#include "platform/desktop/letterbox.h"

#include <algorithm>
#include <cmath>

namespace ww::desktop {

Letterbox Letterbox::Fit(int framebufferWidth, int framebufferHeight) {
  const int w = std::max(framebufferWidth, 1), h = std::max(framebufferHeight, 1);
  const float scale =
      std::min(static_cast<float>(w) / ui::kCanvasWidth, static_cast<float>(h) / ui::kCanvasHeight);
  const int width = std::max(1, static_cast<int>(std::lround(ui::kCanvasWidth * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(ui::kCanvasHeight * scale)));
  return {(w - width) / 2, (h - height) / 2, width, height, scale};
}

}  // namespace ww::desktop
