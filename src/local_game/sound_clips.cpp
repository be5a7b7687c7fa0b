// WAV bytes to sound clips.
#include "local_game/sound_clips.h"

#include <fstream>
#include <iterator>

#include "platform/codec/wav.h"

namespace ww::local_game {

// Turns WAV bytes into a shared, read-only clip, moving the decoded samples rather than copying
// them, and reads files whole; bytes that do not decode give null.
std::shared_ptr<const services::AudioClip> ClipFromWav(std::string_view bytes, std::string name) {
  auto pcm = codec::DecodeWav(bytes);
  if (!pcm) return nullptr;
  auto clip = std::make_shared<services::AudioClip>();
  clip->name = std::move(name);
  clip->channels = pcm->channels;
  clip->sampleRate = pcm->sampleRate;
  clip->samples = std::move(pcm->samples);
  return clip;
}

// An empty file gives an empty string, which differs from the nullopt of a file that cannot be
// opened.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace ww::local_game
