// A camera whose frames are a known test pattern of the size the test or script chooses.
#pragma once

#include <memory>

#include "platform/core/log.h"
#include "platform/services/camera.h"

namespace ww::headless {

// Two devices, back (0) and front (1). The pattern tells where a pixel came from: red is x and
// green is y (both modulo 256), blue is 16 × (x / 256) + (y / 256) (modulo 256), and alpha 255.
class ScriptedCamera : public services::Camera {
 public:
  static constexpr int kDefaultWidth = 640;
  static constexpr int kDefaultHeight = 480;

  explicit ScriptedCamera(const core::Log& log) : log_(log) {}

  std::vector<services::CameraDevice> Devices() const override;
  bool Start(int device, int width, int height, int fps) override;
  void Stop() override;
  bool IsPlaying() const override { return playing_; }
  std::shared_ptr<const services::CameraFrame> Frame() const override { return frame_; }
  void Poll(double unscaledDeltaTime) override;

  // The size of the frames from now on. 0 × 0 unplugs the cameras: the list empties and a running
  // feed ends as a real camera that goes away does.
  void SetFrameSize(int width, int height);
  int device() const { return device_; }

  static services::CameraFrame Pattern(int width, int height, std::uint64_t number);

 private:
  bool Plugged() const { return width_ > 0 && height_ > 0; }

  const core::Log& log_;
  int width_ = kDefaultWidth;
  int height_ = kDefaultHeight;
  int device_ = -1;
  bool playing_ = false;
  double secondsPerFrame_ = 0;
  double sinceFrame_ = 0;
  std::uint64_t frames_ = 0;
  std::shared_ptr<const services::CameraFrame> frame_;
};

}  // namespace ww::headless
