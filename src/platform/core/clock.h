// Game time and real time of one App, advanced once per frame.
#pragma once

#include <cstdint>

namespace ww::core {

struct Clock {
  static constexpr double kFixedStep = 0.02;
  // A frame longer than this (a stall, a debugger stop) advances time by this much only,
  // so the fixed steps never spiral.
  static constexpr double kMaximumDelta = 1.0 / 3.0;

  double timeScale = 1.0;
  double time = 0;          // game time: real time × timeScale
  double deltaTime = 0;     // game time of the current frame
  double unscaledTime = 0;  // real time since the App started
  double unscaledDeltaTime = 0;
  double fixedTime = 0;  // game time of the last fixed step
  std::uint64_t frameCount = 0;
};

}  // namespace ww::core
