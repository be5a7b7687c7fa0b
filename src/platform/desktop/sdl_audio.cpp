// Float samples at 48 kHz in stereo; SDL converts when the device wants another format.
#include "platform/desktop/sdl_audio.h"

#include <SDL.h>

#include <string>

namespace ww::desktop {

// Opens the default output device and lets its thread pull the mix through Callback into Render.
// mixing_ becomes true once a device is open, just before it is unpaused; on either failure it
// stays false.
SdlAudio::SdlAudio(const core::Log& log) : MixingAudio(2, 48000) {
  mixing_ = false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log.Line(std::string("audio: no sound (") + SDL_GetError() + "); sounds keep time in silence");
    return;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = sampleRate();
  wanted.format = AUDIO_F32SYS;
  wanted.channels = static_cast<Uint8>(channels());
  wanted.samples = 1024;
  wanted.callback = &SdlAudio::Callback;
  wanted.userdata = this;
  SDL_AudioSpec got{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
  if (device_ == 0) {
    log.Line(std::string("audio: no sound device (") + SDL_GetError() + "); sounds keep time in silence");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  mixing_ = true;
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
  // With no device, the constructor has already released the subsystem or never got it.
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Callback(void* self, unsigned char* stream, int length) {
  // SDL gives the length in bytes: 8192 bytes are 2048 floats, or 1024 stereo frames.
  static_cast<SdlAudio*>(self)->Render(
      std::span<float>(reinterpret_cast<float*>(stream), static_cast<std::size_t>(length) / sizeof(float)));
}

}  // namespace ww::desktop
