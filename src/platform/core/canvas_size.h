// The 1920 × 1080 reference canvas: widgets are laid out in it and 3D points are projected to it.
#pragma once

namespace ww::core {

constexpr float kCanvasWidth = 1920;
constexpr float kCanvasHeight = 1080;

}  // namespace ww::core
