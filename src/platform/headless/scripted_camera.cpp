// The synthetic feed: a new pattern frame whenever the requested frame time has passed.
#include "platform/headless/scripted_camera.h"

namespace ww::headless {

// Serves two synthetic cameras whose frames are drawn by Pattern. Start publishes a first frame at
// once, and Poll adds later ones as time accumulates. Each is a new shared object, so a caller
// holding an older frame keeps its pixels. SetFrameSize governs the size, and a zero dimension
// empties the device list, which makes Start fail.
std::vector<services::CameraDevice> ScriptedCamera::Devices() const {
  if (!Plugged()) return {};
  return {{"Synthetic back camera", false}, {"Synthetic front camera", true}};
}

// The requested width and height are ignored. Stopping first means that a refused device also ends
// the feed that was playing.
bool ScriptedCamera::Start(int device, int, int, int fps) {
  Stop();
  if (device < 0 || device >= static_cast<int>(Devices().size())) {
    log_.Line("camera: no device " + std::to_string(device));
    return false;
  }
  device_ = device;
  playing_ = true;
  // A rate of 0 or less gives an interval of 0, so each Poll makes a frame.
  secondsPerFrame_ = fps > 0 ? 1.0 / fps : 0;
  sinceFrame_ = 0;
  frame_ = std::make_shared<services::CameraFrame>(Pattern(width_, height_, ++frames_));
  return true;
}

void ScriptedCamera::Stop() { playing_ = false; }

void ScriptedCamera::Poll(double unscaledDeltaTime) {
  if (!playing_) return;
  sinceFrame_ += unscaledDeltaTime;
  if (sinceFrame_ < secondsPerFrame_) return;
  // Surplus time is dropped: a 0.1 s step at 30 fps yields one frame, not three.
  sinceFrame_ = 0;
  frame_ = std::make_shared<services::CameraFrame>(Pattern(width_, height_, ++frames_));
}

void ScriptedCamera::SetFrameSize(int width, int height) {
  width_ = width;
  height_ = height;
  if (Plugged() || !playing_) return;
  playing_ = false;
  log_.Line("camera: device " + std::to_string(device_) + " went away");
}

services::CameraFrame ScriptedCamera::Pattern(int width, int height, std::uint64_t number) {
  services::CameraFrame frame{width, height, {}, number};
  frame.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  std::size_t at = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      frame.rgba[at++] = static_cast<std::uint8_t>(x & 0xFF);
      frame.rgba[at++] = static_cast<std::uint8_t>(y & 0xFF);
      // Pixel (300, 260) gets red 44, green 4 and blue 16 + 1 = 17.
      frame.rgba[at++] = static_cast<std::uint8_t>(((x >> 8) << 4) + (y >> 8));
      frame.rgba[at++] = 0xFF;
    }
  }
  return frame;
}

}  // namespace ww::headless
