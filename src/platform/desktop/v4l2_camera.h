// The camera service on Linux through V4L2; libv4l2 converts whatever the device sends (YUYV,
// MJPEG …) into RGB, so every webcam gives the same pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/services/camera.h"

struct v4l2_buffer;

namespace ww::desktop {

// RGB rows of stride bytes each as an RGBA frame.
services::CameraFrame FrameFromRgb24(const std::uint8_t* rgb, int width, int height, std::size_t stride,
                                     std::uint64_t number);

// Devices are the video capture nodes /dev/video0, /dev/video1 … in that order: the first counts
// as the back camera (0) and the second as the front one (1). Frames are taken without blocking
// in Poll; a device that fails (unplugged) ends the feed with one log line.
class V4l2Camera : public services::Camera {
 public:
  explicit V4l2Camera(const core::Log& log, std::string deviceFolder = "/dev");
  ~V4l2Camera() override;

  std::vector<services::CameraDevice> Devices() const override;
  bool Start(int device, int width, int height, int fps) override;
  void Stop() override;
  bool IsPlaying() const override { return fd_ >= 0; }
  std::shared_ptr<const services::CameraFrame> Frame() const override { return frame_; }
  void Poll(double unscaledDeltaTime) override;

 private:
  struct Buffer {
    void* start = nullptr;
    std::size_t length = 0;
  };
  struct Node {
    std::string path;
    std::string name;
  };

  std::vector<Node> CaptureNodes() const;
  bool Configure(int width, int height, int fps);
  bool MapBuffers();
  // Gives a buffer back to the device; false (and the feed ended) when it cannot take it.
  bool Requeue(v4l2_buffer& buffer);
  bool Fail(const std::string& what);

  const core::Log& log_;
  std::string deviceFolder_;
  int fd_ = -1;
  int width_ = 0;
  int height_ = 0;
  std::size_t stride_ = 0;
  std::vector<Buffer> buffers_;
  std::uint64_t frames_ = 0;
  std::shared_ptr<const services::CameraFrame> frame_;
};

}  // namespace ww::desktop
