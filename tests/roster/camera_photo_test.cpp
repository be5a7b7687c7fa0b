// Where the square of a camera shot lies in the frame, and that the cut keeps the columns it
// should, mirrored for the front camera, checked on the synthetic camera's pattern.
#include "roster/camera_photo.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/headless/scripted_camera.h"

namespace ww::roster {
namespace {

// Both halves of the square photo are checked here, where it lies and what the cut copies. The
// crop rules run from a table: each case calls its rule through a function pointer and compares
// the result with a literal square. The cut is checked on a generated frame whose colours encode
// the column, so a pixel of the result tells which source column it came from.
struct CropCase {
  const char* what;
  SquareCrop (*rule)(int, int);
  int width;
  int height;
  SquareCrop expected;
};

void PrintTo(const CropCase& c, std::ostream* out) { *out << c.what << " " << c.width << "x" << c.height; }

// ScreenSquare takes the screen size first and the frame size second. These wrappers fix the
// second pair so that the rule fits the table's two-argument signature; here the frame is as large
// as the screen.
SquareCrop LocalGameOnFullScreenFrame(int width, int height) {
  return ScreenSquare(width, height, width, height);
}
SquareCrop LocalGameOn720pFrame(int width, int height) { return ScreenSquare(width, height, 1280, 720); }

class Crops : public ::testing::TestWithParam<CropCase> {};

TEST_P(Crops, PlaceTheSquare) {
  EXPECT_EQ(GetParam().rule(GetParam().width, GetParam().height), GetParam().expected) << GetParam().what;
}

// CentreSquare halves each side first: 641 / 2 - 479 / 2 = 320 - 239 = 81. On a full-screen frame
// the side is five sixths of the height, 900 of 1080, placed at (1920 - 900) / 2 = 510. A 900
// square does not fit a 720 row frame, so the last case expects the frame's centre square.
INSTANTIATE_TEST_SUITE_P(
    Rules, Crops,
    ::testing::Values(
        CropCase{"landscape frame", CentreSquare, 1280, 720, {280, 0, 720}},
        CropCase{"odd sizes use integer halves", CentreSquare, 641, 479, {81, 0, 479}},
        CropCase{"portrait frame stays inside", CentreSquare, 720, 1280, {0, 280, 720}},
        CropCase{"1920 x 1080 screen", LocalGameOnFullScreenFrame, 1920, 1080, {510, 90, 900}},
        CropCase{"1280 x 720 screen", LocalGameOnFullScreenFrame, 1280, 720, {340, 60, 600}},
        CropCase{"a frame smaller than the screen", LocalGameOn720pFrame, 1920, 1080, {280, 0, 720}}),
    [](const auto& test) { return "Case" + std::to_string(test.index); });

// The pattern's red is x modulo 256 and blue counts the whole 256s of x.
int ColumnOf(const codec::Image& square, int i, int j) {
  // Blue rises by 16 for each 256 columns, hence the shift: column 999 has red 231 and blue 48,
  // and 231 + 256 * 3 = 999.
  const auto pixel = square.Get(i, j);
  return pixel[0] + 256 * (pixel[2] >> 4);
}

TEST(CutSquare, KeepsColumns280To999OfA720pFrameMirroredForTheFrontCamera) {
  const auto frame = headless::ScriptedCamera::Pattern(1280, 720, 1);
  for (const bool mirror : {false, true}) {
    const codec::Image square = CutSquare(frame, CentreSquare(1280, 720), mirror);
    ASSERT_EQ(square.width, 720);
    ASSERT_EQ(square.height, 720);
    EXPECT_EQ(ColumnOf(square, 0, 0), mirror ? 999 : 280);
    EXPECT_EQ(ColumnOf(square, 719, 0), mirror ? 280 : 999);
    EXPECT_EQ(ColumnOf(square, 100, 500), mirror ? 899 : 380);
    EXPECT_EQ(square.Get(100, 500)[1], 500 & 0xFF) << "rows keep their order";
  }
}

TEST(CutSquare, RefusesASquareOutsideTheFrameOrADamagedFrame) {
  const auto frame = headless::ScriptedCamera::Pattern(64, 48, 1);
  // 20 + 48 = 68 runs past the 64 columns, while 16 + 48 = 64 below ends exactly at the edge and
  // is accepted.
  EXPECT_FALSE(CutSquare(frame, {20, 0, 48}, false).Valid());
  EXPECT_FALSE(CutSquare(frame, {-1, 0, 10}, false).Valid());
  auto truncated = frame;
  truncated.rgba.resize(100);
  EXPECT_FALSE(CutSquare(truncated, {0, 0, 10}, false).Valid());
  EXPECT_TRUE(CutSquare(frame, {16, 0, 48}, false).Valid());
}

}  // namespace
}  // namespace ww::roster
