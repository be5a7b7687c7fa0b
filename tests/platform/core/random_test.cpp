// The seeded random source: repeatable, bounded, and even.
#include "platform/core/random.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace ww::core {
namespace {

// Draws from Random with fixed seeds, so a run gives the same result each time, and checks that
// equal seeds agree, that Index spreads evenly below its bound and that Unit stays in [0, 1).
TEST(Random, SameSeedGivesSameDraws) {
  Random a(42), b(42), c(43);
  std::vector<int> drawsA, drawsB, drawsC;
  for (int i = 0; i < 20; ++i) {
    drawsA.push_back(a.Index(1000));
    drawsB.push_back(b.Index(1000));
    drawsC.push_back(c.Index(1000));
  }
  EXPECT_EQ(drawsA, drawsB);
  EXPECT_NE(drawsA, drawsC);
}

TEST(Random, IndexCoversTheWholeRangeEvenly) {
  Random random(7);
  std::array<int, 6> counts{};
  constexpr int kDraws = 60000;
  // An index outside 0 to 5 makes at() throw, so this also checks the bounds.
  for (int i = 0; i < kDraws; ++i) ++counts.at(static_cast<std::size_t>(random.Index(6)));
  // Each value is expected 10000 times, give or take 1000.
  for (int count : counts) EXPECT_NEAR(count, kDraws / 6, kDraws / 60);
}

TEST(Random, IndexOfOneIsAlwaysZeroAndUnitStaysBelowOne) {
  Random random(1);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(random.Index(1), 0);
    const double unit = random.Unit();
    EXPECT_GE(unit, 0.0);
    EXPECT_LT(unit, 1.0);
  }
}

}  // namespace
}  // namespace ww::core
