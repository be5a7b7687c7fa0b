// The table's layout for every number of players from 4 to 16, on consecutive and scattered seats
// of the gameplay scene's ring: no plate touches another seat's card or plate, and plates narrow
// only where a neighbour is close.
#include "table/table_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "platform/core/random.h"

namespace ww::table {
namespace {

// The sixteen seats of the gameplay scene, seat 1 at the top, clockwise, in the tokens' space.
ui::Vec2 SeatMiddle(int seat) {
  const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(seat - 1) / 16;
  return {-290 + 890 * std::sin(angle), -890 * std::cos(angle)};
}

std::vector<ui::Vec2> Middles(const std::vector<int>& seats) {
  std::vector<ui::Vec2> middles;
  for (int seat : seats) middles.push_back(SeatMiddle(seat));
  return middles;
}

std::string Describe(const std::vector<int>& seats) {
  std::string text = "seats";
  for (int seat : seats) text += " " + std::to_string(seat);
  return text;
}

// What a seat may cover: its card with badges and ring, and its plate.
void ExpectApart(const std::vector<int>& seats) {
  const TableGeometry geometry;
  const std::vector<ui::Vec2> middles = Middles(seats);
  const TableLayout layout = LayOutTable(middles, geometry);
  ASSERT_EQ(layout.plates.size(), seats.size());
  const float footprint = (geometry.cardSide + 2 * geometry.cardMargin) * layout.cardScale;
  for (std::size_t i = 0; i < seats.size(); ++i) {
    const Box plate = Box::Around(middles[i] + layout.plates[i].offset, layout.plates[i].size);
    EXPECT_FALSE(plate.Overlaps(Box::Around(middles[i], {footprint, footprint})))
        << Describe(seats) << ": the plate of seat " << seats[i] << " covers its own card";
    EXPECT_GE(layout.plates[i].size.x, geometry.narrowestPlate * layout.cardScale) << Describe(seats);
    for (std::size_t j = 0; j < seats.size(); ++j) {
      if (i == j) continue;
      EXPECT_FALSE(plate.Overlaps(Box::Around(middles[j], {footprint, footprint})))
          << Describe(seats) << ": the plate of seat " << seats[i] << " covers the card of seat " << seats[j];
      const Box other = Box::Around(middles[j] + layout.plates[j].offset, layout.plates[j].size);
      EXPECT_FALSE(plate.Overlaps(other))
          << Describe(seats) << ": the plates of seats " << seats[i] << " and " << seats[j] << " overlap";
    }
  }
}

TEST(TableLayoutTest, ConsecutiveSeatsFromEveryStartKeepEverySeatApart) {
  for (int count = 4; count <= 16; ++count) {
    for (int first = 1; first <= 16; ++first) {
      std::vector<int> seats;
      for (int k = 0; k < count; ++k) seats.push_back((first - 1 + k) % 16 + 1);
      ExpectApart(seats);
    }
  }
}

TEST(TableLayoutTest, ScatteredSeatsKeepEverySeatApart) {
  core::Random random(29);
  for (int count = 4; count <= 16; ++count) {
    for (int round = 0; round < 40; ++round) {
      std::vector<int> free;
      for (int seat = 1; seat <= 16; ++seat) free.push_back(seat);
      std::vector<int> seats;
      for (int k = 0; k < count; ++k) {
        const int drawn = random.Index(static_cast<int>(free.size()));
        seats.push_back(free[static_cast<std::size_t>(drawn)]);
        free.erase(free.begin() + drawn);
      }
      ExpectApart(seats);
    }
  }
}

TEST(TableLayoutTest, PlatesNarrowOnlyBesideANeighbour) {
  const TableGeometry geometry;
  // Four seats a quarter of the table apart: every plate keeps its full width.
  for (const SeatPlate& plate : LayOutTable(Middles({1, 5, 9, 13})).plates)
    EXPECT_EQ(plate.size.x, geometry.plate.x);
  // Seat 1 has neighbours on both sides, seat 9 none near it.
  const TableLayout layout = LayOutTable(Middles({16, 1, 2, 9}));
  EXPECT_LT(layout.plates[1].size.x, geometry.plate.x);
  EXPECT_EQ(layout.plates[3].size.x, geometry.plate.x);
  // Each plate lies between its card and the middle of the table.
  EXPECT_GT(layout.plates[1].offset.y, 0);
  EXPECT_LT(layout.plates[3].offset.y, 0);
}

TEST(TableLayoutTest, CardsKeepTheirSizeUpToEightPlayersAndShrinkBeyond) {
  EXPECT_EQ(CardScaleFor(4), 1);
  EXPECT_EQ(CardScaleFor(8), 1);
  EXPECT_LT(CardScaleFor(9), 1);
  EXPECT_LT(CardScaleFor(16), CardScaleFor(12));
  EXPECT_EQ(CardScaleFor(16), CardScaleFor(20));
}

}  // namespace
}  // namespace ww::table
