// Square crops of camera frames, in integer arithmetic as the rules give them.
#include "roster/camera_photo.h"

#include <algorithm>

namespace ww::roster {
namespace {

// Picks the square of a frame to keep and copies it out. CentreSquare and ScreenSquare work out
// the crop from sizes alone; CutSquare takes that crop with the frame and checks it through Inside
// before it reads a pixel.
SquareCrop Centred(int frameWidth, int frameHeight, int side) {
  return {frameWidth / 2 - side / 2, frameHeight / 2 - side / 2, side};
}

bool Inside(SquareCrop crop, int frameWidth, int frameHeight) {
  return crop.side > 0 && crop.left >= 0 && crop.top >= 0 && crop.left + crop.side <= frameWidth &&
         crop.top + crop.side <= frameHeight;
}

}  // namespace

SquareCrop CentreSquare(int frameWidth, int frameHeight) {
  if (frameWidth >= frameHeight) return {frameWidth / 2 - frameHeight / 2, 0, frameHeight};
  return Centred(frameWidth, frameHeight, frameWidth);
}

SquareCrop ScreenSquare(int screenWidth, int screenHeight, int frameWidth, int frameHeight) {
  // The multiplication has to come first, as 900 / 1920 alone is 0 in integers.
  const int side = screenWidth * 900 / 1920;
  // The rule places the square's lower-left corner; rows here count from the top.
  const int left = screenWidth / 2 - screenWidth * 900 / 3840;
  const int bottom = screenHeight / 2 - screenWidth * 900 / 3840;
  // A 1440 by 900 screen gives side 675, left 383 and bottom 113, so top is 900 - 113 - 675 = 112,
  // one less than Centred would give.
  const SquareCrop crop{left, screenHeight - bottom - side, side};
  if (Inside(crop, frameWidth, frameHeight)) return crop;
  // A 640 by 480 frame under a square of 900 gets side 480 at (80, 0).
  return Centred(frameWidth, frameHeight, std::min({side, frameWidth, frameHeight}));
}

codec::Image CutSquare(const services::CameraFrame& frame, SquareCrop crop, bool mirror) {
  const auto expected = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 4;
  // The loop below reads through a bare pointer, so the buffer must hold exactly four bytes a
  // pixel.
  if (frame.rgba.size() != expected || !Inside(crop, frame.width, frame.height)) return {};
  codec::Image square = codec::Image::Blank(crop.side, crop.side, 3);
  for (int j = 0; j < crop.side; ++j) {
    const std::uint8_t* row =
        frame.rgba.data() + (static_cast<std::size_t>(crop.top + j) * static_cast<std::size_t>(frame.width) +
                             static_cast<std::size_t>(crop.left)) *
                                4;
    for (int i = 0; i < crop.side; ++i) {
      const std::uint8_t* pixel = row + static_cast<std::size_t>(i) * 4;
      square.Set(mirror ? crop.side - 1 - i : i, j, {pixel[0], pixel[1], pixel[2], 255});
    }
  }
  return square;
}

}  // namespace ww::roster
