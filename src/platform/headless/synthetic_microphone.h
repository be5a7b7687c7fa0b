// A microphone that hears a steady tone, for tests and scripts; it can also be unplugged.
#pragma once

#include <cstdint>

#include "platform/core/log.h"
#include "platform/services/microphone.h"

namespace ww::headless {

class SyntheticMicrophone : public services::Microphone {
 public:
  static constexpr double kToneHertz = 440;
  static constexpr std::int16_t kToneLevel = 8000;

  SyntheticMicrophone(const core::Log& log, int channels = 1) : log_(log), channels_(channels) {}

  bool Available() const override { return plugged_; }
  // Delivers as many sample frames of the tone as the real time that passed holds.
  void Poll(double unscaledDeltaTime) override;

  void SetPlugged(bool plugged) { plugged_ = plugged; }

 protected:
  int OpenDevice(int sampleRate) override;
  void CloseDevice() override { sampleRate_ = 0; }

 private:
  const core::Log& log_;
  int channels_;
  bool plugged_ = true;
  int sampleRate_ = 0;
  double owedFrames_ = 0;
  std::uint64_t phase_ = 0;
};

}  // namespace ww::headless
