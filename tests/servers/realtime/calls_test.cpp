// Calls and events on the real service: the store that later joiners receive in send order, the
// targets, typed arguments, the sender stamp, and network ids in per-actor ranges.
#include <gtest/gtest.h>

#include "servers/realtime/fixture.h"

namespace ww::realtime::testing {
namespace {

using namespace services;

// Adds nothing to RealtimeTest; the name of its own gives these tests a suite, and SetUp starts a
// fresh service for each of them.
class CallsTest : public RealtimeTest {};

Values Announcement(int seat, int id, const std::string& name) {
  return {std::int32_t{seat}, std::int32_t{id}, name, "user-" + name, true};
}

// The lines of a device's recorder after its "joined" report.
std::vector<std::string> AfterJoining(const Device& device) {
  // The recorder mixes calls and events in the order they were reported, which device.calls cannot
  // show because it holds calls alone.
  const auto& lines = device.recorder.lines;
  auto joined = std::find(lines.begin(), lines.end(), "joined");
  // Without a "joined" line the result is empty, so the comparison in the test fails cleanly
  // instead of stepping past the end of the list.
  return joined == lines.end() ? std::vector<std::string>{}
                               : std::vector<std::string>(joined + 1, lines.end());
}

TEST_F(CallsTest, ALateJoinerGetsTheAnnouncementsAndSeatChangesInSendOrderBeforeAnyLaterCall) {
  Device& a = AddMember("ward");
  Device& b = AddMember("ward");
  Device& c = AddMember("ward");
  a.client->RaiseEvent(1, Announcement(0, 1001, "ANA"));
  // Messages on different connections have no order between them, so the test settles before the
  // sender changes. Without this the service could take b's event before a's call and the expected
  // list would vary.
  Settle();
  a.client->Call(kObjectId, "ChangePlayerSeat", CallTarget::kAllStored,
                 {std::int32_t{1001}, std::int32_t{4}});
  Settle();
  b.client->RaiseEvent(1, Announcement(1, 2001, "BEA"));
  Settle();
  c.client->RaiseEvent(1, Announcement(2, 3001, "CID"));
  Settle();
  a.client->Call(kObjectId, "ChangePlayerSeat", CallTarget::kAllStored,
                 {std::int32_t{2001}, std::int32_t{7}});
  // A call to the others is not stored and the event below passes false for the cache, so neither
  // may show up in what d receives.
  a.client->Call(kObjectId, "DragPlayer", CallTarget::kOthers, {std::int32_t{1001}, Vec3{1, 2, 3}});
  a.client->RaiseEvent(9, {std::string("not cached")}, false);
  b.client->LeaveRoom();  // what a leaver stored stays in the room
  Settle();

  Device& d = AddMember("ward");
  Settle();
  // This live call marks the end: once it is d's last call, whatever the store held for d must
  // already be recorded in front of it.
  a.client->Call(kObjectId, "NextDay", CallTarget::kAll);
  ASSERT_TRUE(RunUntil([&] { return !d.calls.empty() && d.calls.back() == "from 1: NextDay[]"; }));
  EXPECT_EQ(AfterJoining(d), (std::vector<std::string>{
                                 R"(event 1 from 1: [0, 1001, "ANA", "user-ANA", true])",
                                 "call from 1: ChangePlayerSeat[1001, 4]",
                                 R"(event 1 from 2: [1, 2001, "BEA", "user-BEA", true])",
                                 R"(event 1 from 3: [2, 3001, "CID", "user-CID", true])",
                                 "call from 1: ChangePlayerSeat[2001, 7]",
                                 "call from 1: NextDay[]",
                             }));
}

TEST_F(CallsTest, EachTargetReachesWhomItNamesAndAllRunsOnTheSenderInsideTheSend) {
  const struct {
    const char* what;
    int sender;  // index of the sending device; device 0 is the master
    // The reached array is indexed like devices_, so {true, false, true} with sender 1 means that
    // devices 0 and 2 get the call and the sender does not.
    CallTarget target;
    std::array<bool, 3> reached;
  } cases[] = {
      {"all from the master", 0, CallTarget::kAll, {true, true, true}},
      {"all from another", 1, CallTarget::kAll, {true, true, true}},
      {"others", 1, CallTarget::kOthers, {true, false, true}},
      {"master from another", 2, CallTarget::kMaster, {true, false, false}},
      {"master from the master", 0, CallTarget::kMaster, {true, false, false}},
      {"all stored", 2, CallTarget::kAllStored, {true, true, true}},
  };
  for (int i = 0; i < 3; ++i) AddMember("ward");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The lists are compared whole, so what the previous case left has to go first.
    for (auto& device : devices_) device->calls.clear();
    Device& sender = *devices_[c.sender];
    sender.client->Call(kObjectId, "Ping", c.target, {std::int32_t{c.sender}});
    // A call that includes its sender runs there before Call returns, so the count is checked
    // ahead of Settle. For "master from another", reached[2] is false and the count must still be
    // 0.
    const bool runsHere = c.reached[c.sender];
    EXPECT_EQ(sender.calls.size(), runsHere ? 1u : 0u) << "before any frame, inside the send";
    Settle();
    Settle();
    for (std::size_t d = 0; d < devices_.size(); ++d) {
      const std::string expected =
          "from " + std::to_string(sender.actor()) + ": Ping[" + std::to_string(c.sender) + "]";
      // Comparing whole lists also catches a call delivered twice, for example once inside the
      // send and again from the service.
      EXPECT_EQ(devices_[d]->calls,
                c.reached[d] ? std::vector<std::string>{expected} : std::vector<std::string>{})
          << "device " << d;
    }
  }
}

// The fixture runs the service on several loops, so the members of one room sit on different ones
// and every fan-out crosses from the protocol loop to theirs.
TEST_F(CallsTest, CallsOfSeveralSendersReachMembersOnEveryLoopWholeAndInEachSendersOrder) {
  constexpr int kCalls = 300;
  for (int i = 0; i < 4; ++i) AddMember("ward");
  Device& a = *devices_[0];
  Device& b = *devices_[1];
  for (int i = 0; i < kCalls; ++i) {
    a.client->Call(kObjectId, "Seq", CallTarget::kOthers, {std::int32_t{i}});
    // Odd numbers are stored calls to all and even ones go to the others, so the test shows that
    // the two kinds keep one order. Device a gets both kinds, but b runs its own odd calls only.
    b.client->Call(kObjectId, "Seq", i % 2 ? CallTarget::kAllStored : CallTarget::kOthers, {std::int32_t{i}});
  }
  // Picks one sender's calls and cuts the prefix off. No order between a and b is promised, so
  // each sender's sequence is compared on its own.
  auto from = [](const Device& device, const Device& sender) {
    std::vector<std::string> calls;
    const std::string prefix = "from " + std::to_string(sender.actor()) + ": ";
    for (const auto& call : device.calls) {
      if (call.starts_with(prefix)) calls.push_back(call.substr(prefix.size()));
    }
    return calls;
  };
  std::vector<std::string> expected;
  for (int i = 0; i < kCalls; ++i) expected.push_back("Seq[" + std::to_string(i) + "]");
  ASSERT_TRUE(RunUntil([&] { return from(*devices_[3], b).size() >= kCalls; }));
  Settle();
  // Starts at 1 because a's calls go to the others and never to a itself.
  for (std::size_t d = 1; d < devices_.size(); ++d)
    EXPECT_EQ(from(*devices_[d], a), expected) << "device " << d;
  for (std::size_t d = 2; d < devices_.size(); ++d)
    EXPECT_EQ(from(*devices_[d], b), expected) << "device " << d;
  // The loop above leaves out b, which holds just its odd calls, and a, which is checked here.
  EXPECT_EQ(from(a, b), expected);
}

TEST_F(CallsTest, ArgumentsArriveWithTheirTypes) {
  Device& a = AddMember("ward");
  Device& b = AddMember("ward");
  a.client->Call(
      kObjectId, "Everything", CallTarget::kOthers,
      {std::int32_t{-42}, 2.5f, false, std::string("šžé"), Vec3{0.5f, -1, 1e6f}, std::int32_t{2147483647}});
  ASSERT_TRUE(RunUntil([&] { return !b.calls.empty(); }));
  // The text form tells the types apart: a float ends in f, a string is quoted and a vector stands
  // in parentheses. 1e6f reads 1e+06 because the stream prints six significant digits.
  EXPECT_EQ(b.calls[0], "from 1: Everything[-42, 2.5f, false, \"šžé\", (0.5,-1,1e+06), 2147483647]");
}

TEST_F(CallsTest, EventsGoToTheOthersOnly) {
  Device& a = AddMember("ward");
  Device& b = AddMember("ward");
  b.client->RaiseEvent(200, {std::string("hi")});
  ASSERT_TRUE(RunUntil([&] { return a.recorder.Has(R"(event 200 from 2: ["hi"])"); }));
  // Settle waits for both devices and runs a frame on each, so an echo sent along with a's copy
  // would have been recorded by now.
  EXPECT_FALSE(b.recorder.Has(R"(event 200 from 2: ["hi"])"));
}

TEST_F(CallsTest, NetworkIdsComeFromTheOwnersRangeUntilItIsUsedUp) {
  Device& a = AddMember("ward");
  Device& b = AddMember("ward");
  EXPECT_EQ(a.client->AllocateViewId(), 1001);
  EXPECT_EQ(b.client->AllocateViewId(), 2001);
  EXPECT_EQ(b.client->AllocateViewId(), 2002);
  // An id is the actor times 1000 plus a number from 1 to 999, so 2002 belongs to actor 2.
  EXPECT_EQ(Realtime::OwnerOf(2002), b.actor());
  EXPECT_EQ(Realtime::OwnerOf(1001), a.actor());
  EXPECT_EQ(Realtime::OwnerOf(kObjectId), 0) << "the scene's own objects belong to nobody";
  // 1001 is taken already; these 998 ids use up the rest of actor 1's range, and the next one
  // would be 2000, outside it.
  for (int id = 1002; id < 2000; ++id) ASSERT_EQ(a.client->AllocateViewId(), id);
  EXPECT_EQ(a.client->AllocateViewId(), std::nullopt);
  EXPECT_EQ(a.log.back(), "realtime: every network id of actor 1 is in use");
  // With the range full, 1500 is the one free id, so the next allocation has to return it.
  a.client->ReleaseViewId(1500);
  EXPECT_EQ(a.client->AllocateViewId(), 1500);
}

TEST_F(CallsTest, NothingIsSentOutsideARoom) {
  Device& a = AddDevice();
  a.client->Connect();
  ASSERT_TRUE(RunUntil([&] { return a.client->connected(); }));
  // Being connected is not enough: each of the three requests below is turned down by its return
  // value while the device has no room.
  EXPECT_FALSE(a.client->Call(kObjectId, "NextDay", CallTarget::kAll));
  EXPECT_FALSE(a.client->RaiseEvent(1, {}));
  EXPECT_EQ(a.client->AllocateViewId(), std::nullopt);
  EXPECT_TRUE(a.calls.empty()) << "a call to all that was not sent does not run here either";
}

}  // namespace
}  // namespace ww::realtime::testing
