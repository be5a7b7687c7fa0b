// The guard of private-room passwords on a driven clock: growing delays, the lockout of a
// connection after ten wrong ones, the throttle of an address past ten a second over all its
// connections, and one log line for each throttle.
#include "servers/realtime/password_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ww::realtime {
namespace {

using Clock = PasswordGuard::Clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kConnectionRefusal = "too many wrong passwords: try again later";
constexpr const char* kAddressRefusal = "too many wrong passwords from this address: try again later";

class PasswordGuardTest : public ::testing::Test {
 protected:
  PasswordGuard guard_{[this](std::string_view line) { log_.emplace_back(line); }, 1.0};
  std::vector<std::string> log_;
  Clock::time_point now_ = Clock::time_point{} + std::chrono::hours(1);
};

TEST_F(PasswordGuardTest, EachWrongPasswordWaitsLongerAndTheTenthLocksTheConnectionForAMinute) {
  PasswordGuard::Tries tries;
  const milliseconds expected[] = {milliseconds(250), milliseconds(500), seconds(1), seconds(2), seconds(4),
                                   seconds(4),        seconds(4),        seconds(4), seconds(4), seconds(4)};
  for (const milliseconds delay : expected) {
    // A second apart, so that the address's own throttle stays out of it.
    now_ += seconds(1);
    ASSERT_EQ(guard_.Refusal(tries, "192.0.2.1", now_), "");
    EXPECT_EQ(guard_.Wrong(tries, "192.0.2.1", now_), delay);
  }
  EXPECT_EQ(guard_.Refusal(tries, "192.0.2.1", now_), kConnectionRefusal);
  EXPECT_EQ(guard_.Refusal(tries, "192.0.2.1", now_ + seconds(59)), kConnectionRefusal);
  EXPECT_EQ(log_,
            (std::vector<std::string>{
                "a connection from 192.0.2.1 gave 10 wrong passwords: its passwords are refused for 60 s"}));
  EXPECT_EQ(guard_.Refusal(tries, "192.0.2.1", now_ + seconds(60)), "");
  EXPECT_EQ(guard_.Wrong(tries, "192.0.2.1", now_ + seconds(60)), milliseconds(250)) << "counted afresh";
  PasswordGuard::Tries other;
  EXPECT_EQ(guard_.Refusal(other, "192.0.2.1", now_), "") << "another connection of the address";
}

TEST_F(PasswordGuardTest, AnAddressPastTenWrongPasswordsInASecondIsRefusedUntilTheyAreOlderThanASecond) {
  std::vector<PasswordGuard::Tries> connections(12);
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(guard_.Refusal(connections[i], "198.51.100.7", now_), "");
    guard_.Wrong(connections[i], "198.51.100.7", now_ + milliseconds(50 * i));
  }
  const auto last = now_ + milliseconds(450);
  EXPECT_EQ(guard_.Refusal(connections[10], "198.51.100.7", last), kAddressRefusal);
  EXPECT_EQ(guard_.Refusal(connections[11], "198.51.100.7", now_ + milliseconds(999)), kAddressRefusal);
  EXPECT_EQ(guard_.Refusal(connections[10], "203.0.113.9", last), "") << "another address";
  // The oldest of the ten is a second old: one more may be tried, and when it is wrong, the next
  // waits for the second oldest.
  EXPECT_EQ(guard_.Refusal(connections[10], "198.51.100.7", now_ + seconds(1)), "");
  guard_.Wrong(connections[10], "198.51.100.7", now_ + seconds(1));
  EXPECT_EQ(guard_.Refusal(connections[11], "198.51.100.7", now_ + seconds(1)), kAddressRefusal);
  EXPECT_EQ(guard_.Refusal(connections[11], "198.51.100.7", now_ + milliseconds(1050)), "");
  EXPECT_EQ(log_, (std::vector<std::string>{"wrong passwords from 198.51.100.7 come faster than 10 a second: "
                                            "its passwords are refused until they slow down"}))
      << "a throttle that goes on is logged once";

  // After a quiet second, a new burst is a new throttle.
  const auto later = now_ + seconds(5);
  for (int i = 0; i < 10; ++i) guard_.Wrong(connections[i], "198.51.100.7", later);
  EXPECT_EQ(guard_.Refusal(connections[11], "198.51.100.7", later), kAddressRefusal);
  EXPECT_EQ(log_.size(), 2u);
}

TEST_F(PasswordGuardTest, ItsSpansOfTimeFollowTheTimeScale) {
  PasswordGuard fast([](std::string_view) {}, 60);
  PasswordGuard::Tries tries;
  for (int i = 0; i < 10; ++i) fast.Wrong(tries, "192.0.2.1", now_ + seconds(i));
  const auto locked = now_ + seconds(9);
  EXPECT_EQ(fast.Refusal(tries, "192.0.2.1", locked + milliseconds(990)), kConnectionRefusal);
  EXPECT_EQ(fast.Refusal(tries, "192.0.2.1", locked + seconds(1)), "");
}

}  // namespace
}  // namespace ww::realtime
