// The device cameras: a list of them, one live feed at a time, and the latest frame as pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/service.h"

namespace ww::services {

struct CameraDevice {
  std::string name;
  bool isFrontFacing = false;
};

// One picture of the feed: RGBA, row-major, top row first. number grows with every new frame.
struct CameraFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint64_t number = 0;
};

// A feed delivers frames between frames of the game, in Poll. A device that goes away while it
// runs ends the feed (IsPlaying turns false, the backend logs why) and keeps the last frame.
class Camera : public core::Service {
 public:
  // The index of a device is its position here; phones list the back camera as 0, the front as 1.
  virtual std::vector<CameraDevice> Devices() const = 0;
  // Asks the operating system for the run-time permission; a desktop has none to ask for.
  virtual void RequestPermission() {}
  // Starts the feed of one device, asking for width × height at fps frames per second; the device
  // may choose another size. Stops a feed already running first. False (logged) when it cannot.
  virtual bool Start(int device, int width, int height, int fps) = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() const = 0;
  // The latest frame of the feed, or null before the first one.
  virtual std::shared_ptr<const CameraFrame> Frame() const = 0;
};

}  // namespace ww::services
