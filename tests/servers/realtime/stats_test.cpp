// The service's line of counters: connections, rooms, the rate of messages sent to clients and
// the applications served.
#include <gtest/gtest.h>

#include <regex>

#include "servers/realtime/fixture.h"

namespace ww::realtime::testing {
namespace {

using namespace services;

class StatsTest : public RealtimeTest {};

TEST_F(StatsTest, TheStatsLineCountsConnectionsRoomsAndDeliveries) {
  Restart([](ServerSettings& s) { s.statsSeconds = 1; });
  Device& a = AddMember("ward");
  AddMember("ward");
  AddMember("hall");
  // The greetings and joins make fewer than 20 messages: a total past 20 needs the calls.
  for (int i = 0; i < 20; ++i) a.client->Call(kObjectId, "Ping", CallTarget::kOthers, {std::int32_t{i}});
  Settle();
  const std::regex line(
      "stats connections=3 rooms=2 deliveries_per_s=([0-9]+) queue_drops=0 flood_drops=0 applications=1");
  // With a line every second, the rates of the lines add up to the messages sent.
  const auto delivered = [&] {
    std::lock_guard lock(logMutex_);
    long total = 0;
    for (const std::string& logged : serverLog_) {
      std::smatch match;
      if (std::regex_search(logged, match, line)) total += std::stol(match[1]);
    }
    return total;
  };
  EXPECT_TRUE(RunUntil([&] { return delivered() >= 20; }, 3)) << delivered();
}

}  // namespace
}  // namespace ww::realtime::testing
