// The tone: a sine wave at kToneHertz, the same sample in every channel of a frame.
#include "platform/headless/synthetic_microphone.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace ww::headless {

// Turns elapsed time into samples of a continuous tone. OpenDevice restarts the tone and returns
// the channel count, or 0 when unplugged; Poll then passes the generated samples to Write.
int SyntheticMicrophone::OpenDevice(int sampleRate) {
  if (!plugged_) {
    log_.Line("microphone: no input device");
    return 0;
  }
  sampleRate_ = sampleRate;
  owedFrames_ = 0;
  phase_ = 0;
  return channels_;
}

void SyntheticMicrophone::Poll(double unscaledDeltaTime) {
  if (!IsRecording() || sampleRate_ <= 0) return;
  owedFrames_ += unscaledDeltaTime * sampleRate_;
  // Only whole frames are delivered and the fraction stays owed: two polls worth 12.5 frames each
  // give 12, then 13.
  const auto frames = static_cast<std::size_t>(owedFrames_);
  owedFrames_ -= static_cast<double>(frames);
  std::vector<std::int16_t> samples;
  samples.reserve(frames * static_cast<std::size_t>(channels_));
  for (std::size_t i = 0; i < frames; ++i, ++phase_) {
    // phase_ runs on across polls, so the wave has no jump between buffers.
    const double angle = 2 * std::numbers::pi * kToneHertz * static_cast<double>(phase_) / sampleRate_;
    const auto level = static_cast<std::int16_t>(std::lround(kToneLevel * std::sin(angle)));
    samples.insert(samples.end(), static_cast<std::size_t>(channels_), level);
  }
  Write(samples);
}

}  // namespace ww::headless
