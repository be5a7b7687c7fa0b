// The channels' per-actor limits on a driven clock: a sliding window of messages and a bucket of
// voice bytes.
#include "servers/realtime/channel_limits.h"

#include <gtest/gtest.h>

namespace ww::realtime {
namespace {

using std::chrono::milliseconds;
const ChannelClock::time_point kStart = ChannelClock::time_point{} + std::chrono::hours(1);

TEST(ChannelLimitsTest, AWindowLetsSoManyThroughAndOneMoreEachTimeAnOldOneLeavesIt) {
  MessageWindow window(5, std::chrono::seconds(5));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(window.Take(kStart + milliseconds(i * 100))) << i;
  EXPECT_FALSE(window.Take(kStart + milliseconds(4999)));
  // A refused message does not count: the first leaves the window at 5 s, the second at 5.1 s.
  EXPECT_TRUE(window.Take(kStart + milliseconds(5000)));
  EXPECT_FALSE(window.Take(kStart + milliseconds(5050)));
  EXPECT_TRUE(window.Take(kStart + milliseconds(5100)));
  EXPECT_FALSE(window.Take(kStart + milliseconds(5150)));
}

TEST(ChannelLimitsTest, ABudgetHoldsOneSecondOfBytesAndRefillsAtItsRate) {
  ByteBudget budget(1000);
  EXPECT_TRUE(budget.Take(600, kStart));
  EXPECT_FALSE(budget.Take(600, kStart)) << "400 are left";
  EXPECT_TRUE(budget.Take(400, kStart)) << "a refused packet takes nothing";
  EXPECT_FALSE(budget.Take(1, kStart));
  EXPECT_TRUE(budget.Take(100, kStart + milliseconds(100)));
  EXPECT_FALSE(budget.Take(1, kStart + milliseconds(100)));
  // A long pause fills it to one second's worth, no more.
  EXPECT_FALSE(budget.Take(1001, kStart + std::chrono::seconds(60)));
  EXPECT_TRUE(budget.Take(1000, kStart + std::chrono::seconds(60)));
  // At the rate, packets go on for ever: 60 bytes every 60 ms.
  bool allPassed = true;
  for (int i = 1; i <= 1000; ++i)
    allPassed &= budget.Take(60, kStart + std::chrono::seconds(60) + milliseconds(60 * i));
  EXPECT_TRUE(allPassed);
}

}  // namespace
}  // namespace ww::realtime
