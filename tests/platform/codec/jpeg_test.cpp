// JPEG round trips of a generated test pattern, quality ordering, and refusal of damaged data.
#include "platform/codec/jpeg.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ww::codec {
namespace {

// Smooth gradients with a hard-edged square; odd sizes so the picture does not fill whole blocks.
Image TestPattern(int width, int height, int channels) {
  // x * 255 / width keeps each channel within a byte: at width 97 the last column gives 96 * 255 /
  // 97 = 252. The square's bounds are exclusive, so at 97 by 61 it covers x 33 to 47 and y 21 to
  // 29.
  Image image = Image::Blank(width, height, channels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool square = x > width / 3 && x < width / 2 && y > height / 3 && y < height / 2;
      image.Set(x, y,
                {static_cast<std::uint8_t>(x * 255 / width), static_cast<std::uint8_t>(y * 255 / height),
                 static_cast<std::uint8_t>(square ? 255 : 64), 128});
    }
  }
  return image;
}

// Alpha is left out, so a half-transparent source can be compared with an opaque decode. The loops
// run over a's size, so b must be at least as large. The byte differences are taken as int and
// cannot wrap.
double MeanAbsoluteError(const Image& a, const Image& b) {
  double total = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const auto pa = a.Get(x, y), pb = b.Get(x, y);
      for (int c = 0; c < 3; ++c) total += std::abs(pa[c] - pb[c]);
    }
  }
  return total / (3.0 * a.width * a.height);
}

// 1e9 marks a failed decode. A real mean error cannot exceed 255, so the two cannot be confused.
double RoundTripError(const Image& image, int quality) {
  const auto decoded = DecodeJpeg(EncodeJpeg(image, quality), 3);
  if (!decoded) return 1e9;
  return MeanAbsoluteError(image, *decoded);
}

TEST(Jpeg, RoundTripKeepsSizeAndStaysClose) {
  const Image image = TestPattern(97, 61, 3);
  const std::string bytes = EncodeJpeg(image, 75);
  ASSERT_TRUE(LooksLikeJpeg(bytes));
  const auto decoded = DecodeJpeg(bytes, 3);
  // ASSERT rather than EXPECT, because the lines below dereference decoded.
  ASSERT_TRUE(decoded.has_value());
  EXPECT_TRUE(decoded->Valid());
  EXPECT_EQ(decoded->width, 97);
  EXPECT_EQ(decoded->height, 61);
  EXPECT_EQ(decoded->channels, 3);
  EXPECT_LT(MeanAbsoluteError(image, *decoded), 3.0);
}

TEST(Jpeg, HigherQualityGivesSmallerError) {
  const Image image = TestPattern(64, 48, 3);
  const double low = RoundTripError(image, 10), mid = RoundTripError(image, 75),
               high = RoundTripError(image, 98);
  // The comparisons are strict, so a quality setting that had no effect would fail here as well as
  // one that worked backwards.
  EXPECT_GT(low, mid);
  EXPECT_GT(mid, high);
  EXPECT_LT(EncodeJpeg(image, 10).size(), EncodeJpeg(image, 98).size());
  // Out-of-range qualities are clamped rather than refused.
  EXPECT_EQ(EncodeJpeg(image, -5), EncodeJpeg(image, 1));
  EXPECT_EQ(EncodeJpeg(image, 500), EncodeJpeg(image, 100));
}

// The pattern carries alpha 128, so reading 255 back shows that alpha was filled in by the decode
// and not carried through the JPEG.
TEST(Jpeg, RgbaDropsAlphaAndDecodesOpaque) {
  const Image image = TestPattern(40, 30, 4);
  const auto decoded = DecodeJpeg(EncodeJpeg(image, 90), 4);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->channels, 4);
  EXPECT_LT(MeanAbsoluteError(image, *decoded), 3.0);
  for (int y = 0; y < decoded->height; ++y) {
    // ASSERT ends the test at the first wrong pixel; EXPECT could print up to 1200 messages for a
    // 40 by 30 picture.
    for (int x = 0; x < decoded->width; ++x) ASSERT_EQ(decoded->Get(x, y)[3], 255) << x << "," << y;
  }
}

TEST(Jpeg, InvalidImagesEncodeToNothing) {
  Image wrongSize = TestPattern(8, 8, 3);
  wrongSize.pixels.pop_back();
  EXPECT_TRUE(EncodeJpeg(wrongSize, 75).empty());
  EXPECT_TRUE(EncodeJpeg(Image{}, 75).empty());
  // 8 * 8 * 2 = 128 bytes, so the buffer length agrees with the size and only the channel count
  // can be the reason for refusal.
  Image twoChannels{8, 8, 2, std::vector<std::uint8_t>(128)};
  EXPECT_TRUE(EncodeJpeg(twoChannels, 75).empty());
}

TEST(Jpeg, DamagedDataGivesNullopt) {
  const std::string good = EncodeJpeg(TestPattern(64, 48, 3), 75);
  // The undamaged bytes must decode first, or the refusals below would prove nothing about the
  // damage.
  ASSERT_TRUE(DecodeJpeg(good).has_value());
  // Damage must land in the entropy-coded data after the start-of-scan marker, not in the tables.
  const std::size_t scanStart = good.find("\xFF\xDA");
  ASSERT_NE(scanStart, std::string::npos);
  const std::size_t scanMiddle = scanStart + (good.size() - scanStart) / 2;
  // An end-of-image marker overwrites two bytes halfway through the scan. The length stays the
  // same, so this differs from plain truncation.
  std::string earlyEnd = good;
  earlyEnd.replace(scanMiddle, 2, "\xFF\xD9");
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not a jpeg", "hello, world"},
      {"signature only", good.substr(0, 3)},
      {"headers only", good.substr(0, scanStart)},
      {"truncated in the scan", good.substr(0, scanMiddle)},
      {"missing end marker", good.substr(0, good.size() - 2)},
      {"end marker inside the scan", earlyEnd},
  };
  for (const auto& c : cases) EXPECT_FALSE(DecodeJpeg(c.bytes).has_value()) << c.name;
  EXPECT_FALSE(DecodeJpeg(good, 2).has_value());
}

TEST(Jpeg, DecodeImageRecognisesJpeg) {
  const auto decoded = DecodeImage(EncodeJpeg(TestPattern(16, 9, 3), 75));
  ASSERT_TRUE(decoded.has_value());
  // Without a channel argument DecodeImage delivers four channels, although a JPEG stores no
  // alpha.
  EXPECT_EQ(decoded->channels, 4);
  EXPECT_EQ(decoded->width, 16);
  EXPECT_EQ(decoded->height, 9);
  EXPECT_FALSE(DecodeImage("GIF89a").has_value());
}

}  // namespace
}  // namespace ww::codec
