// 16-bit samples at the clip's rate in the channels the device prefers (mono asked for).
#include "platform/desktop/sdl_microphone.h"

#include <SDL.h>

#include <string>
#include <string_view>

namespace ww::desktop {

SdlMicrophone::SdlMicrophone(const core::Log& log) : log_(log) {
  initialised_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!initialised_) log_.Line(std::string("microphone: no audio (") + SDL_GetError() + ")");
}

SdlMicrophone::~SdlMicrophone() {
  CloseDevice();
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMicrophone::Available() const {
  if (!initialised_) return false;
  // These drivers stand in for a sound card; their "microphone" hears only silence.
  const std::string_view driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
  if (driver == "dummy" || driver == "disk") return false;
  return SDL_GetNumAudioDevices(1) > 0;
}

int SdlMicrophone::OpenDevice(int sampleRate) {
  CloseDevice();
  if (!Available()) {
    log_.Line("microphone: no input device");
    return 0;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = sampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 1024;
  wanted.callback = &SdlMicrophone::Callback;
  wanted.userdata = this;
  SDL_AudioSpec got{};
  // The rate and the sample format are converted by SDL; the channel count is the device's own.
  device_ = SDL_OpenAudioDevice(nullptr, 1, &wanted, &got, SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device_ == 0) {
    log_.Line(std::string("microphone: cannot open the input device (") + SDL_GetError() + ")");
    return 0;
  }
  {
    const std::lock_guard lock(mutex_);
    captured_.clear();
  }
  SDL_PauseAudioDevice(device_, 0);
  return got.channels;
}

void SdlMicrophone::CloseDevice() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void SdlMicrophone::Poll(double) {
  if (!IsRecording()) return;
  std::vector<std::int16_t> samples;
  {
    const std::lock_guard lock(mutex_);
    samples.swap(captured_);
  }
  Write(samples);
}

void SdlMicrophone::Callback(void* self, unsigned char* stream, int length) {
  auto& microphone = *static_cast<SdlMicrophone*>(self);
  const auto* samples = reinterpret_cast<const std::int16_t*>(stream);
  const std::lock_guard lock(microphone.mutex_);
  microphone.captured_.insert(microphone.captured_.end(), samples,
                              samples + static_cast<std::size_t>(length) / sizeof(std::int16_t));
}

}  // namespace ww::desktop
