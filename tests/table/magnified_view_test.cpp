// The magnified view's geometry: token side A and step G for a row of players, where each token
// and its word button stand, and living players before the dead.
#include <gtest/gtest.h>

#include <ostream>

#include "table/magnified_view.h"

namespace ww::table {
namespace {

struct RowCase {
  int players;
  float a;  // 1500 / players - (75 div players)
  float g;  // a + (50 div players)
};

void PrintTo(const RowCase& c, std::ostream* out) { *out << c.players << " players"; }

class MagnifiedRow : public testing::TestWithParam<RowCase> {};

TEST_P(MagnifiedRow, SizesTheTokensForTheRow) {
  const MagnifiedGeometry geometry = MagnifiedSize(GetParam().players);
  EXPECT_FLOAT_EQ(geometry.a, GetParam().a);
  EXPECT_FLOAT_EQ(geometry.g, GetParam().g);
}

TEST_P(MagnifiedRow, PlacesTokensInOneRowWithTheirButtonsBelow) {
  const MagnifiedGeometry geometry = MagnifiedSize(GetParam().players);
  const float a = GetParam().a;
  const int last = GetParam().players - 1;
  const ui::Vec2 first = MagnifiedTokenPosition(geometry, 0);
  EXPECT_FLOAT_EQ(first.x, a / 2 - 960);
  EXPECT_FLOAT_EQ(first.y, a / 2 - 540);
  EXPECT_FLOAT_EQ(MagnifiedTokenPosition(geometry, last).x,
                  a / 2 - 960 + GetParam().g * static_cast<float>(last));
  // The row stays inside the left three quarters of the screen, clear of the vote buttons.
  EXPECT_LT(MagnifiedTokenPosition(geometry, last).x + a / 2, 600);
  EXPECT_EQ(MagnifiedButtonSize(geometry), (ui::Vec2{1080 - a, a}));
  EXPECT_EQ(MagnifiedButtonPosition(geometry, first.x), (ui::Vec2{first.x, a / 2}));
}

INSTANTIATE_TEST_SUITE_P(Players, MagnifiedRow,
                         testing::Values(RowCase{10, 143, 148}, RowCase{4, 357, 369},
                                         RowCase{8, 178.5f, 184.5f}, RowCase{16, 89.75f, 92.75f},
                                         RowCase{3, 475, 491}));

TEST(MagnifiedRow, NoPlayersGiveNoRow) {
  const MagnifiedGeometry geometry = MagnifiedSize(0);
  EXPECT_EQ(geometry.a, 0);
  EXPECT_EQ(geometry.g, 0);
}

}  // namespace
}  // namespace ww::table
