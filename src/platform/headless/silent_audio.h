// Audio without sound: sources keep time by the real frame time, so waits on sounds still work.
#pragma once

#include "platform/services/audio.h"

namespace ww::headless {

class SilentAudio : public services::Audio {
 public:
  void Poll(double unscaledDeltaTime) override {
    ForEachSource([unscaledDeltaTime](services::AudioSource& source) { source.Advance(unscaledDeltaTime); });
  }
};

}  // namespace ww::headless
