// The client service on its own: reports run only inside App::Frame and in arrival order, the
// headless mode that waits for the service before each frame, listeners that go away during a
// report, and the disconnected report with its reason.
#include <gtest/gtest.h>

#include "servers/realtime/fixture.h"

namespace ww::realtime::testing {
namespace {

using namespace services;

class ClientTest : public RealtimeTest {};

TEST_F(ClientTest, ReportsRunInsideTheFrameOnlyInTheOrderTheyArrived) {
  Device& a = AddMember("ward");
  Device& b = AddMember("ward");
  // Joining left lines of its own, and the whole list is compared below.
  b.recorder.lines.clear();
  a.client->Call(kObjectId, "First", CallTarget::kOthers);
  a.client->RaiseEvent(5, {});
  a.client->SetRoomProperties({{"k", std::int32_t{1}}});
  a.client->Call(kObjectId, "Last", CallTarget::kOthers);
  // Waits by hand because Settle would end with a frame. a's answer shows that the service has
  // handled its messages, and b's answer then comes behind what was passed on to b.
  for (int round = 0; round < 2; ++round) {
    a.client->WaitForReplies(5);
    b.client->WaitForReplies(5);
  }
  EXPECT_TRUE(b.recorder.lines.empty()) << "everything has arrived, but no frame has run";
  b.app.Frame(1.0 / 60);
  EXPECT_EQ(b.recorder.lines, (std::vector<std::string>{"call from 1: First[]", "event 5 from 1: []",
                                                        "properties from 1: k=1", "call from 1: Last[]"}));
}

TEST_F(ClientTest, AHeadlessDeviceHasItsAnswersAtTheNextFrame) {
  net::RealtimeClientOptions options;
  options.url = server_->url();
  // With this set, a frame first waits for the service's answers and then reports them, so a
  // single Frame after each request is enough and no RunUntil is needed.
  options.settleBeforePoll = true;
  core::App app;
  Recorder recorder;
  auto& client = app.services().Set<Realtime>(std::make_unique<net::RealtimeClient>(options, app.log()));
  client.AddListener(recorder);
  client.Connect();
  app.Frame(1.0 / 60);
  EXPECT_EQ(recorder.lines, std::vector<std::string>{"connected"});
  client.CreateRoom("ward", {});
  app.Frame(1.0 / 60);
  EXPECT_EQ(recorder.lines, (std::vector<std::string>{"connected", "created", "joined"}));
  // recorder is declared after app and so destroyed before it; it is taken off the client while
  // both still exist.
  client.RemoveListener(recorder);
}

// Leaves the service's listeners in the middle of the report that it hears first.
class Quitter final : public RealtimeListener {
 public:
  // With disconnect false the listener only removes itself; with true it also ends the connection
  // from inside the report.
  Quitter(Realtime& realtime, bool disconnect) : realtime_(realtime), disconnect_(disconnect) {}
  void OnPlayerEntered(const Player&) override {
    ++heard;
    // The client is still going through its listeners for this report, so it has to cope with the
    // list changing under it.
    realtime_.RemoveListener(*this);
    if (disconnect_) realtime_.Disconnect();
  }
  // This must not run after the removal; if it did, heard would reach 2.
  void OnPlayerLeft(const Player&) override { ++heard; }
  int heard = 0;

 private:
  Realtime& realtime_;
  bool disconnect_;
};

TEST_F(ClientTest, AListenerRemovedDuringAReportHearsNothingMore) {
  Device& a = AddMember("ward");
  Quitter quitter(*a.client, false);
  a.client->AddListener(quitter);
  Device& b = AddMember("ward");
  b.client->LeaveRoom();
  ASSERT_TRUE(RunUntil([&] { return a.recorder.Has("left 2 gone"); }));
  EXPECT_EQ(quitter.heard, 1);
  EXPECT_TRUE(a.recorder.Has("entered 2")) << "the listeners after it still heard the report";
}

TEST_F(ClientTest, ADisconnectInsideAReportDropsTheRestOfTheBatchAndIsReportedItself) {
  Device& a = AddMember("ward");
  Quitter quitter(*a.client, true);
  a.client->AddListener(quitter);
  // b is brought in by hand because AddMember settles, which would run frames on a. The entry and
  // the call have to wait together at a for its next single frame.
  Device& b = AddDevice();
  b.client->Connect();
  b.client->WaitForReplies(5);
  b.client->CreateRoom("ward", {});
  b.client->WaitForReplies(5);
  // b learns that it is in the room only in a frame, and it can send calls only from then on.
  b.app.Frame(1.0 / 60);
  ASSERT_NE(b.client->room(), nullptr);
  b.client->Call(kObjectId, "AfterEntering", CallTarget::kOthers);
  b.client->WaitForReplies(5);
  a.client->WaitForReplies(5);
  // One frame of a runs the entry, whose report disconnects, and the call that came with it.
  a.app.Frame(1.0 / 60);
  EXPECT_FALSE(a.client->connected());
  EXPECT_EQ(a.client->room(), nullptr);
  EXPECT_TRUE(a.calls.empty()) << "what came after the disconnect in the same batch is stale";
  EXPECT_FALSE(a.recorder.Has("disconnected: disconnected by this device")) << "reported at the next frame";
  // The disconnect is an event of its own: state such as room() changes at once, but the listeners
  // hear of it one frame later.
  a.app.Frame(1.0 / 60);
  EXPECT_TRUE(a.recorder.Has("disconnected: disconnected by this device"));
}

TEST_F(ClientTest, AConnectionThatEndedIsReopenedEvenBeforeItsReportRan) {
  Device& a = AddDevice();
  a.client->Connect();
  ASSERT_TRUE(RunUntil([&] { return a.client->connected(); }));
  const int port = server_->port();
  server_->Stop();
  // No frame of a runs between the stop and the new Connect, so the report of the lost connection
  // is still waiting.
  ASSERT_TRUE(a.client->WaitForReplies(5));  // returns once the connection has ended
  // The port was chosen by the system at the first start. The new service has to take the same
  // one, because a keeps the address it was made with.
  settings_.port = port;
  server_ = std::make_unique<RealtimeServer>(settings_, [](std::string_view) {});
  ASSERT_TRUE(server_->Start());
  a.client->Connect();
  // The first "connected" came before the stop, so a second one proves a new connection.
  ASSERT_TRUE(RunUntil([&] { return a.recorder.Count("connected") == 2; }));
  EXPECT_TRUE(a.client->connected());
  EXPECT_FALSE(a.recorder.Has("disconnected: server shutting down"))
      << "the old connection's report is stale";
}

TEST_F(ClientTest, ANetworkFailureIsReportedWithItsReason) {
  // Read while the service exists; once it is gone nothing listens on that port and a connect is
  // refused at once.
  const int port = server_->port();
  server_.reset();
  net::RealtimeClientOptions options;
  options.url = "ws://127.0.0.1:" + std::to_string(port);
  options.settleBeforePoll = true;
  core::App app;
  Recorder recorder;
  auto& client = app.services().Set<Realtime>(std::make_unique<net::RealtimeClient>(options, app.log()));
  client.AddListener(recorder);
  client.Connect();
  app.Frame(1.0 / 60);
  ASSERT_EQ(recorder.lines.size(), 1u);
  EXPECT_EQ(recorder.lines[0], "disconnected: 127.0.0.1:" + std::to_string(port) + ": Connection refused");
  options.url = "wss://127.0.0.1/";
  auto& secure = app.services().Set<Realtime>(std::make_unique<net::RealtimeClient>(options, app.log()));
  secure.AddListener(recorder);
  secure.Connect();
  app.Frame(1.0 / 60);
  // Only the beginning is compared, so the rest of the message may be worded freely.
  EXPECT_TRUE(recorder.lines.back().starts_with("disconnected: wss:// is not supported"))
      << recorder.lines.back();
  secure.RemoveListener(recorder);
}

}  // namespace
}  // namespace ww::realtime::testing
