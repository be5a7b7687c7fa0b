// WAV writing with the 44-byte header, reading past foreign chunks, and refusal of bad headers.
#include "platform/codec/wav.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ww::codec {
namespace {

// Checks EncodeWav and DecodeWav against each other and against fixed byte offsets. The tests
// encode a clip, read header fields back as little-endian numbers with Le, or patch the encoded
// bytes with SetLe, Chunk and InsertBeforeData and hand the result to DecodeWav. A good file must
// come back with the same samples, a damaged one as an empty optional. The offsets used throughout
// hold only for the 44-byte layout that the first test pins down, so a change to that layout
// shifts the patches of the others.
std::uint32_t Le(std::string_view bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Overwrites count bytes in place, lowest byte first, and never grows the string, so at + count
// must lie within it. Writing 18 over 4 bytes gives 12 00 00 00 in hex.
void SetLe(std::string& bytes, std::size_t at, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// The size field counts the body alone, while an odd body is followed by one pad byte that the
// size leaves out. A body of "odd" stores size 3 but takes 8 + 3 + 1 = 12 bytes.
std::string Chunk(std::string_view id, std::string_view body) {
  std::string out(id);
  out.resize(8);
  SetLe(out, 4, static_cast<std::uint32_t>(body.size()), 4);
  out += body;
  if (body.size() % 2 == 1) out.push_back('\0');
  return out;
}

// Moves bytes in after the fmt chunk (offset 36) and keeps the RIFF size honest.
std::string InsertBeforeData(std::string wav, const std::string& chunks) {
  wav.insert(36, chunks);
  // The RIFF size leaves out the 8 bytes of its own id and size field.
  SetLe(wav, 4, static_cast<std::uint32_t>(wav.size() - 8), 4);
  return wav;
}

// Four frames of two channels, 16 bytes of data in all. The values include both ends of the 16-bit
// range and small negatives, so sign or byte order mistakes show up.
const PcmClip kStereo{2, 22050, {0, -1, 32767, -32768, 1234, -4321, 7, 8}};

TEST(Wav, EncodeWritesThePlainHeader) {
  const std::string wav = EncodeWav(kStereo);
  ASSERT_EQ(wav.size(), 44u + 16u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(Le(wav, 4, 4), wav.size() - 8);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le(wav, 16, 4), 16u);
  EXPECT_EQ(Le(wav, 20, 2), 1u);
  EXPECT_EQ(Le(wav, 22, 2), 2u);
  EXPECT_EQ(Le(wav, 24, 4), 22050u);
  // Byte rate is sample rate times block align: 2 channels of 2 bytes make 4 bytes a frame.
  EXPECT_EQ(Le(wav, 28, 4), 22050u * 4);
  EXPECT_EQ(Le(wav, 32, 2), 4u);
  EXPECT_EQ(Le(wav, 34, 2), 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(Le(wav, 40, 4), 16u);
  EXPECT_EQ(Le(wav, 44, 2), 0u);
  // Samples start at byte 44, two bytes each: byte 46 holds the second, -1, and byte 50 the
  // fourth, -32768, both in two's complement.
  EXPECT_EQ(Le(wav, 46, 2), 0xffffu);
  EXPECT_EQ(Le(wav, 50, 2), 0x8000u);
}

TEST(Wav, RoundTripKeepsEverySample) {
  PcmClip mono{1, 8000, {}};
  // The ramp passes the 16-bit range and the cast wraps it: i = 1771 gives 32759, i = 1772 gives
  // 32796, stored as -32740.
  for (int i = 0; i < 8000; ++i) mono.samples.push_back(static_cast<std::int16_t>(i * 37 - 32768));
  // The last clip has no samples but a valid format, so it must decode to an empty clip and not to
  // a failure.
  for (const PcmClip& clip : {kStereo, mono, PcmClip{1, 48000, {}}}) {
    const auto decoded = DecodeWav(EncodeWav(clip));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->channels, clip.channels);
    EXPECT_EQ(decoded->sampleRate, clip.sampleRate);
    EXPECT_EQ(decoded->samples, clip.samples);
  }
  EXPECT_DOUBLE_EQ(mono.Seconds(), 1.0);
  EXPECT_DOUBLE_EQ(kStereo.Seconds(), 4.0 / 22050);
  // With no channels there is no frame count to divide by, so the length is zero.
  EXPECT_EQ((PcmClip{0, 8000, {1, 2}}).Seconds(), 0.0);
}

TEST(Wav, UnwritableClipsEncodeToNothing) {
  // In turn: no channels, 17 channels, a zero rate, and three samples that do not fill whole
  // stereo frames.
  const PcmClip clips[] = {{0, 8000, {}}, {17, 8000, {}}, {1, 0, {1}}, {2, 8000, {1, 2, 3}}};
  for (const PcmClip& clip : clips) EXPECT_TRUE(EncodeWav(clip).empty()) << clip.channels << " channels";
}

TEST(Wav, SkipsForeignChunksAndLongerFormat) {
  const std::string wav = EncodeWav(kStereo);
  std::string extendedFormat = wav;
  // The fmt body grows from 16 to 18 bytes, so the data chunk moves to offset 38 and the RIFF size
  // from 52 to 54. A reader that assumes data at 36 fails here.
  SetLe(extendedFormat, 16, 18, 4);
  extendedFormat.insert(36, std::string(2, '\0'));
  SetLe(extendedFormat, 4, static_cast<std::uint32_t>(extendedFormat.size() - 8), 4);
  const std::string variants[] = {
      InsertBeforeData(wav, Chunk("LIST", "INFOISFT\x03\0\0\0ww")),
      InsertBeforeData(wav, Chunk("fact", "abcd") + Chunk("junk", "odd")),
      extendedFormat,
      wav + "trailing bytes past the RIFF chunk",
  };
  // The "junk" variant needs the reader to step over the pad byte to find data, and the trailing
  // text lies outside the RIFF size, which was left as it was.
  for (const std::string& variant : variants) {
    const auto decoded = DecodeWav(variant);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->samples, kStereo.samples);
  }
}

TEST(Wav, RejectsTruncatedData) {
  const std::string wav = EncodeWav(kStereo);
  // Each cut leaves the RIFF size at 52, which promises 60 bytes, so even a file short by one byte
  // is refused.
  for (std::size_t length = 0; length < wav.size(); ++length) {
    EXPECT_FALSE(DecodeWav(wav.substr(0, length)).has_value()) << length << " bytes";
  }
}

TEST(Wav, RejectsLyingOrUnsupportedHeaders) {
  const std::string wav = EncodeWav(kStereo);
  // Each entry damages one thing in a good file. A RIFF size of 40 ends the file at byte 48,
  // inside data that runs from 44 to 60. A data size of 18 claims two bytes too many, and 14 is no
  // multiple of the 4-byte frame. The sizes near 2^32 catch offset sums that wrap around and seem
  // to fit.
  const struct {
    const char* name;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"not RIFF", [](std::string& w) { w.replace(0, 4, "RIFX"); }},
      {"not WAVE", [](std::string& w) { w.replace(8, 4, "AVI "); }},
      {"RIFF size past the end", [](std::string& w) { SetLe(w, 4, 0xfffffff0u, 4); }},
      {"RIFF size ends inside its own header", [](std::string& w) { SetLe(w, 4, 1, 4); }},
      {"RIFF size ends inside data", [](std::string& w) { SetLe(w, 4, 40, 4); }},
      {"fmt size past the end", [](std::string& w) { SetLe(w, 16, 0xfffffff0u, 4); }},
      {"fmt too short", [](std::string& w) { SetLe(w, 16, 14, 4); }},
      {"data size past the end", [](std::string& w) { SetLe(w, 40, 18, 4); }},
      {"data size huge", [](std::string& w) { SetLe(w, 40, 0xffffffffu, 4); }},
      {"partial frame", [](std::string& w) { SetLe(w, 40, 14, 4); }},
      {"float samples", [](std::string& w) { SetLe(w, 20, 3, 2); }},
      {"8-bit samples", [](std::string& w) { SetLe(w, 34, 8, 2); }},
      {"no channels", [](std::string& w) { SetLe(w, 22, 0, 2); }},
      {"zero rate", [](std::string& w) { SetLe(w, 24, 0, 4); }},
      {"block align wrong", [](std::string& w) { SetLe(w, 32, 2, 2); }},
      {"byte rate wrong", [](std::string& w) { SetLe(w, 28, 22050, 4); }},
      {"no data chunk", [](std::string& w) { w.replace(36, 4, "dat "); }},
      {"data before fmt", [](std::string& w) { w = w.substr(0, 12) + w.substr(36) + w.substr(12, 24); }},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case keeps one case's damage out of the next.
    std::string damaged = wav;
    c.damage(damaged);
    EXPECT_FALSE(DecodeWav(damaged).has_value()) << c.name;
  }
}

}  // namespace
}  // namespace ww::codec
