// WAV bytes to sound clips.
#include "roster/sound_clips.h"

#include "platform/codec/wav.h"

namespace ww::roster {

std::shared_ptr<const services::AudioClip> ClipFromWav(std::string_view bytes, std::string name) {
  auto pcm = codec::DecodeWav(bytes);
  if (!pcm) return nullptr;
  // Filled in while still mutable; the return converts it to a pointer to const, through which
  // holders share the clip without changing it.
  auto clip = std::make_shared<services::AudioClip>();
  clip->name = std::move(name);
  clip->channels = pcm->channels;
  clip->sampleRate = pcm->sampleRate;
  clip->samples = std::move(pcm->samples);
  return clip;
}

}  // namespace ww::roster
