// 16-bit PCM RIFF WAV: writing with the plain 44-byte header, reading with strict bounds checks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ww::codec {

struct PcmClip {
  int channels = 1;
  int sampleRate = 0;
  std::vector<std::int16_t> samples;  // interleaved, one per channel per frame

  // 0 when the clip has no valid channel count or rate.
  double Seconds() const;
};

// Empty when the clip cannot be written: channels outside 1..16, rate not positive, a partial frame
// of samples, or more data than a RIFF size field can hold.
std::string EncodeWav(const PcmClip& clip);

// Accepts only 16-bit integer PCM. Chunks other than "fmt " and "data" (LIST, fact, ...) are skipped.
// Gives nullopt when a size field points past the end of the data or the RIFF chunk, "data" comes
// before "fmt ", or the format fields contradict each other.
std::optional<PcmClip> DecodeWav(std::string_view bytes);

}  // namespace ww::codec
