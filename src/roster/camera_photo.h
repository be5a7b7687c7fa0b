// Turning a camera frame into a square photo: where the square lies, and cutting it out mirrored
// or not, as the live view showed it.
#pragma once

#include "platform/codec/image.h"
#include "platform/services/camera.h"

namespace ww::roster {

// A square of the frame, counted from its top-left pixel.
struct SquareCrop {
  int left = 0;
  int top = 0;
  int side = 0;

  bool operator==(const SquareCrop&) const = default;
};

// The main menu's shot: the centred square as tall as the frame (columns from W / 2 − H / 2 for
// H columns). A portrait frame, where that would reach past the sides, gives the centred square
// as wide as the frame.
SquareCrop CentreSquare(int frameWidth, int frameHeight);

// The local game's shot: a square of side S × 900 / 1920 for a screen S wide, centred on the
// screen. The feed is asked for at the screen's size; a device that gives a smaller frame gets
// the square centred in its frame, as large as fits.
SquareCrop ScreenSquare(int screenWidth, int screenHeight, int frameWidth, int frameHeight);

// The square as an RGB picture; mirrored, pixel (i, j) of the square lands on (side − 1 − i, j).
// Empty for a square that does not lie inside the frame.
codec::Image CutSquare(const services::CameraFrame& frame, SquareCrop crop, bool mirror);

}  // namespace ww::roster
