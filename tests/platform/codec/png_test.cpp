// PNG decoding of small pictures built byte by byte here, and refusal of damaged or huge ones.
#include "platform/codec/png.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codec/jpeg.h"

namespace ww::codec {
namespace {

// Builds PNG files byte by byte, so that the tests know each pixel the decoder must return and
// where each part of the file lies. MakePng writes the signature and then the header, data and end
// chunks; PutChunk frames each with its length and checksum. StoredZlib wraps the scanlines
// without compressing them, so no compressor is needed. The damage cases are mostly cuts of one
// shared 2 by 2 picture, and their offsets depend on this layout.
void PutBe(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (char byte : bytes) {
    // The cast stops sign extension: where char is signed, 0x89 would otherwise enter as
    // 0xffffff89.
    crc ^= static_cast<unsigned char>(byte);
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutChunk(std::string& out, std::string_view type, std::string_view body) {
  // The length counts the body alone, while the checksum below covers the type and the body.
  PutBe(out, static_cast<std::uint32_t>(body.size()));
  const std::string typed = std::string(type) + std::string(body);
  out += typed;
  PutBe(out, Crc32(typed));
}

// A zlib stream of one stored (uncompressed) deflate block.
std::string StoredZlib(std::string_view raw) {
  std::string out = "\x78\x01";
  // A stored block has a 16-bit length, so raw may hold at most 65535 bytes.
  const auto length = static_cast<std::uint16_t>(raw.size());
  out.push_back('\x01');
  // The length is followed by its complement, low byte first, unlike PutBe. For 18 bytes this
  // writes 12 00 ED FF.
  for (std::uint16_t v : {length, static_cast<std::uint16_t>(~length)}) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
  }
  out += raw;
  // Adler-32 of the uncompressed bytes: a sums the bytes from 1, b sums the values of a, and b
  // goes in the high half. A single byte 7 gives a = 8 and b = 8.
  std::uint32_t a = 1, b = 0;
  for (char byte : raw) {
    a = (a + static_cast<unsigned char>(byte)) % 65521;
    b = (b + a) % 65521;
  }
  PutBe(out, (b << 16) | a);
  return out;
}

// 8-bit PNG of the given colour type (0 grey, 2 RGB, 6 RGBA); rows are unfiltered pixel bytes.
std::string MakePng(std::uint32_t width, std::uint32_t height, char colorType,
                    const std::vector<std::string>& rows) {
  std::string header;
  PutBe(header, width);
  PutBe(header, height);
  // Bit depth 8 and the colour type, then zeros for compression, filter method and no interlacing.
  header += std::string{'\x08', colorType, '\0', '\0', '\0'};
  std::string scanlines;
  // Each scanline starts with a filter byte; 0 means that the pixel bytes follow unchanged.
  for (const std::string& row : rows) scanlines += '\0' + row;
  std::string png("\x89PNG\r\n\x1a\n", 8);
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", StoredZlib(scanlines));
  PutChunk(png, "IEND", "");
  return png;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

using Rgba = std::array<std::uint8_t, 4>;

// Layout: signature 0 to 7, header chunk 8 to 32, data chunk 33 to 73, end chunk 74 to 85. The
// scanlines start at 48, after 8 bytes of chunk head, 2 of zlib header and 5 of block header.
const std::string kRgba2x2 =
    MakePng(2, 2, 6, {Bytes({255, 0, 0, 255, 0, 255, 0, 128}), Bytes({0, 0, 255, 0, 10, 20, 30, 40})});

TEST(Png, DecodesRgbaExactly) {
  const auto image = DecodePng(kRgba2x2);
  ASSERT_TRUE(image.has_value());
  EXPECT_TRUE(image->Valid());
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->channels, 4);
  EXPECT_EQ(image->Get(0, 0), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(image->Get(1, 0), (Rgba{0, 255, 0, 128}));
  EXPECT_EQ(image->Get(0, 1), (Rgba{0, 0, 255, 0}));
  EXPECT_EQ(image->Get(1, 1), (Rgba{10, 20, 30, 40}));
}

TEST(Png, ConvertsOtherColourTypesAndChannelCounts) {
  const std::string rgb = MakePng(3, 1, 2, {Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9})});
  const auto fromRgb = DecodePng(rgb);
  ASSERT_TRUE(fromRgb.has_value());
  EXPECT_EQ(fromRgb->Get(2, 0), (Rgba{7, 8, 9, 255}));
  const auto grey = DecodePng(MakePng(1, 2, 0, {Bytes({200}), Bytes({7})}), 3);
  ASSERT_TRUE(grey.has_value());
  EXPECT_EQ(grey->channels, 3);
  EXPECT_EQ(grey->pixels, (std::vector<std::uint8_t>{200, 200, 200, 7, 7, 7}));
  // One channel is refused, even though the file itself is sound.
  EXPECT_FALSE(DecodePng(rgb, 1).has_value());
}

TEST(Png, DamagedOrForeignDataGivesNullopt) {
  // A header claiming far more pixels than allowed, with no data behind it.
  const std::string huge = MakePng(100000, 100000, 6, {});
  // Cutting at 20 leaves only the width of the header, and cutting at 50 leaves a filter byte and
  // one byte of pixels. The last 12 bytes are the whole end chunk: length, type, empty body and
  // checksum. "rows missing" declares three rows and supplies one.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"signature only", kRgba2x2.substr(0, 8)},
      {"cut inside the header", kRgba2x2.substr(0, 20)},
      {"cut inside the pixel data", kRgba2x2.substr(0, 50)},
      {"wrong signature", "\x89PNX" + kRgba2x2.substr(4)},
      {"a jpeg", EncodeJpeg(Image::Blank(4, 4, 3), 75)},
      {"too many pixels", huge},
      {"end chunk missing", kRgba2x2.substr(0, kRgba2x2.size() - 12)},
      {"rows missing", MakePng(2, 3, 6, {Bytes({1, 2, 3, 4, 5, 6, 7, 8})})},
  };
  for (const auto& c : cases) EXPECT_FALSE(DecodePng(c.bytes).has_value()) << c.name;
}

TEST(Png, DecodeImageRecognisesPng) {
  EXPECT_TRUE(LooksLikePng(kRgba2x2));
  EXPECT_FALSE(LooksLikeJpeg(kRgba2x2));
  const auto image = DecodeImage(kRgba2x2, 3);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->channels, 3);
  // Alpha 40 is dropped, not blended in: the colour stays 10, 20, 30, and a three-channel picture
  // reads as opaque.
  EXPECT_EQ(image->Get(1, 1), (Rgba{10, 20, 30, 255}));
}

}  // namespace
}  // namespace ww::codec
