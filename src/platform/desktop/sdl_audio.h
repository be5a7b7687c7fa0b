// The audio service on SDL2's audio device; its thread pulls the mix.
#pragma once

#include "platform/core/log.h"
#include "platform/desktop/mixer.h"

namespace ww::desktop {

class SdlAudio : public MixingAudio {
 public:
  // Without a sound device (none there, or SDL's audio fails) it logs one line and keeps time
  // the way the silent backend does, so that waits on sounds still end.
  explicit SdlAudio(const core::Log& log);
  ~SdlAudio() override;

 private:
  static void Callback(void* self, unsigned char* stream, int length);

  unsigned device_ = 0;
};

}  // namespace ww::desktop
