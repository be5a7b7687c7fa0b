// The accusation's row of vote buttons: the size and place of each voter's button across the lower
// half of the screen.
#include <gtest/gtest.h>

#include <ostream>

#include "local_game/accusation_items.h"

namespace ww::local_game {
namespace {

struct RowCase {
  int living;
  float width;  // 1620 / V - (5 L div V), V = L - 1 voters
};

void PrintTo(const RowCase& c, std::ostream* out) { *out << c.living << " living"; }

class VoteButtonRow : public testing::TestWithParam<RowCase> {};

TEST_P(VoteButtonRow, ButtonsShareTheRowAndStandApartByTheirWidthAndAGap) {
  const auto [living, width] = GetParam();
  EXPECT_FLOAT_EQ(VoteButtonWidth(living), width);
  const ui::Vec2 size = VoteButtonSize(living);
  EXPECT_FLOAT_EQ(size.x, 530);
  EXPECT_FLOAT_EQ(size.y, width);
  for (int k = 0; k < living - 1; ++k) {
    const ui::Vec2 middle = VoteButtonPosition(living, k);
    EXPECT_FLOAT_EQ(middle.x, width / 2 - 955 + (width + 5) * static_cast<float>(k)) << "button " << k;
    EXPECT_FLOAT_EQ(middle.y, 270);
  }
  // The row starts 5 units in from the left edge of the screen and ends short of its right
  // quarter, where the accusation's own buttons are.
  EXPECT_FLOAT_EQ(VoteButtonPosition(living, 0).x - width / 2, -955);
  EXPECT_LT(VoteButtonPosition(living, living - 2).x + width / 2, 680);
}

INSTANTIATE_TEST_SUITE_P(LivingPlayers, VoteButtonRow,
                         testing::Values(RowCase{4, 534}, RowCase{6, 318}, RowCase{7, 265},
                                         RowCase{8, 1620.0f / 7 - 5}, RowCase{16, 103}, RowCase{3, 803},
                                         RowCase{2, 1610}),
                         [](const testing::TestParamInfo<RowCase>& row) {
                           return std::to_string(row.param.living) + "Living";
                         });

TEST(VoteButtonRow, NoVotersGiveNoButtons) {
  for (int living : {1, 0, -3}) {
    EXPECT_EQ(VoteButtonWidth(living), 0) << living << " living";
  }
}

}  // namespace
}  // namespace ww::local_game
