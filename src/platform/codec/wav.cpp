// WAV reading walks the RIFF chunk list with every offset checked against the bytes it was given.
#include "platform/codec/wav.h"

#include <algorithm>
#include <cstddef>

namespace ww::codec {
namespace {

// Converts between a PcmClip and the bytes of a 16-bit PCM WAV file. EncodeWav checks the clip,
// then writes the header fields and samples through PutLe. DecodeWav checks the RIFF frame and
// walks its chunks: ReadFormat must have accepted a "fmt " chunk before "data" is reached, where
// ReadSamples builds the clip and the walk ends. Both directions keep to the same channel limit.
constexpr int kMaxChannels = 16;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::size_t kChunkHeader = 8;

// Lowest byte first, whatever the host's byte order: 44100 (0xAC44) in two bytes is 44 AC.
void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Does no bounds check, so the caller must know that `at + count` lies within the bytes. The
// unsigned cast keeps bytes from 0x80 up from being sign-extended.
std::uint32_t GetLe(std::string_view bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

struct Format {
  int channels = 0;
  int sampleRate = 0;
};

std::optional<Format> ReadFormat(std::string_view body) {
  // The fields read here fill 16 bytes; a longer body is accepted and its rest ignored.
  if (body.size() < 16) return std::nullopt;
  const std::uint32_t format = GetLe(body, 0, 2);
  const std::uint32_t channels = GetLe(body, 2, 2);
  const std::uint32_t rate = GetLe(body, 4, 4);
  const std::uint32_t byteRate = GetLe(body, 8, 4);
  const std::uint32_t blockAlign = GetLe(body, 12, 2);
  const std::uint32_t bits = GetLe(body, 14, 2);
  if (format != kFormatPcm || bits != kBitsPerSample) return std::nullopt;
  if (channels < 1 || channels > kMaxChannels || rate < 1 || rate > 0x7fffffff) return std::nullopt;
  // Stereo at 48000 Hz must state a block of 4 bytes and 192000 bytes a second. The product is
  // taken in 64 bits, so a huge rate cannot wrap around to a matching value.
  if (blockAlign != channels * 2 || byteRate != static_cast<std::uint64_t>(rate) * blockAlign) {
    return std::nullopt;
  }
  return Format{static_cast<int>(channels), static_cast<int>(rate)};
}

PcmClip ReadSamples(const Format& format, std::string_view body) {
  PcmClip clip{format.channels, format.sampleRate, {}};
  clip.samples.resize(body.size() / 2);
  for (std::size_t i = 0; i < clip.samples.size(); ++i) {
    clip.samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(GetLe(body, 2 * i, 2)));
  }
  return clip;
}

}  // namespace

double PcmClip::Seconds() const {
  if (channels <= 0 || sampleRate <= 0) return 0.0;
  // The integer division counts whole frames: 96000 stereo samples are 48000 frames, one second at
  // 48000 Hz.
  return static_cast<double>(samples.size() / static_cast<std::size_t>(channels)) / sampleRate;
}

std::string EncodeWav(const PcmClip& clip) {
  if (clip.channels < 1 || clip.channels > kMaxChannels || clip.sampleRate <= 0) return {};
  if (clip.samples.size() % static_cast<std::size_t>(clip.channels) != 0) return {};
  const std::uint64_t dataSize = static_cast<std::uint64_t>(clip.samples.size()) * 2;
  // The RIFF size also counts 36 bytes besides the samples: 4 for "WAVE", 24 for the "fmt " chunk
  // and 8 for the "data" header.
  if (dataSize > 0xffffffffull - 36) return {};
  const auto blockAlign = static_cast<std::uint32_t>(clip.channels) * 2;
  std::string out = "RIFF";
  out.reserve(44 + dataSize);
  PutLe(out, static_cast<std::uint32_t>(36 + dataSize), 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, kFormatPcm, 2);
  PutLe(out, static_cast<std::uint32_t>(clip.channels), 2);
  PutLe(out, static_cast<std::uint32_t>(clip.sampleRate), 4);
  PutLe(out, static_cast<std::uint32_t>(clip.sampleRate) * blockAlign, 4);
  PutLe(out, blockAlign, 2);
  PutLe(out, kBitsPerSample, 2);
  out += "data";
  PutLe(out, static_cast<std::uint32_t>(dataSize), 4);
  for (std::int16_t sample : clip.samples) PutLe(out, static_cast<std::uint16_t>(sample), 2);
  return out;
}

std::optional<PcmClip> DecodeWav(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") return std::nullopt;
  // The size field leaves out the first 8 bytes. Adding them in 64 bits cannot overflow.
  const std::uint64_t riffEnd = 8 + static_cast<std::uint64_t>(GetLe(bytes, 4, 4));
  // An end below 12 would not even cover "WAVE", and the unsigned subtraction in the loop would
  // wrap. Bytes after the RIFF end are ignored.
  if (riffEnd < 12 || riffEnd > bytes.size()) return std::nullopt;
  const std::string_view riff = bytes.substr(0, static_cast<std::size_t>(riffEnd));
  std::optional<Format> format;
  std::size_t at = 12;
  while (riff.size() - at >= kChunkHeader) {
    const std::string_view id = riff.substr(at, 4);
    const std::uint32_t size = GetLe(riff, at + 4, 4);
    at += kChunkHeader;
    if (size > riff.size() - at) return std::nullopt;
    const std::string_view body = riff.substr(at, size);
    if (id == "fmt ") {
      format = ReadFormat(body);
      if (!format) return std::nullopt;
    } else if (id == "data") {
      // Whole frames only: a stereo frame takes 4 bytes, so a size of 6 is refused.
      if (!format || size % (2 * static_cast<std::uint32_t>(format->channels)) != 0) return std::nullopt;
      return ReadSamples(*format, body);
    }
    // Chunks are padded to an even size; the pad byte of the last chunk may be missing.
    at += std::min<std::size_t>(std::size_t{size} + (size & 1u), riff.size() - at);
  }
  return std::nullopt;
}

}  // namespace ww::codec
