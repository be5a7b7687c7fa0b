// What the service refuses: calls from outside a room, malformed frames, oversized messages,
// floods and clients that stop reading; and that it goes on serving everyone else meanwhile.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <boost/asio/ip/tcp.hpp>

#include "servers/realtime/fixture.h"

namespace ww::realtime::testing {
namespace {

using namespace services;
namespace wire = services::wire;

// Sets raw clients, which can put chosen frames on the wire, against a running service, and uses
// full devices as the neighbours that must not notice. A test sends its input, reads the error,
// close code or log line that comes back, then checks that a device or a fresh connection is still
// served. Tests that need small limits call Restart first, before a client connects. Where nothing
// is expected to arrive there is no condition to wait for, so those tests call Settle before
// looking at what the recorders hold.
class LimitsTest : public RealtimeTest {};

TEST_F(LimitsTest, ACallFromADeviceOutsideTheRoomIsNeverDelivered) {
  Device& a = AddMember("ward");
  Device& b = AddMember("ward");
  RawClient outsider;
  ASSERT_TRUE(outsider.Connect(server_->port()));
  outsider.Hello();
  // The outsider has said hello but joined no room. The call and the event are refused separately,
  // so the loop below reads two errors, not one.
  outsider.Send(wire::SendCall{kObjectId, "NextDay", CallTarget::kAll, {}});
  outsider.Send(wire::RaiseEvent{1, {std::int32_t{0}}, true});
  for (int i = 0; i < 2; ++i) {
    const auto error = outsider.NextOf<wire::Error>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ErrorCode::kNotInRoom);
  }
  // A member of another room reaches only its own room.
  Device& elsewhere = AddMember("other");
  // This call is valid, since its sender is in a room; it must stop at the edge of "other" and not
  // reach the members of "ward".
  elsewhere.client->Call(kObjectId, "NextDay", CallTarget::kAll);
  Settle();
  Settle();
  EXPECT_TRUE(a.calls.empty());
  EXPECT_TRUE(b.calls.empty());
  auto isEvent = [](const std::string& line) { return line.starts_with("event"); };
  EXPECT_TRUE(std::none_of(a.recorder.lines.begin(), a.recorder.lines.end(), isEvent));
  // Something kept by the room would reach a device that joins later even if the members present
  // had missed it, so the check is repeated with a new member.
  Device& late = AddMember("ward");
  Settle();
  EXPECT_TRUE(late.calls.empty()) << "nothing of the outsider was stored";
  EXPECT_TRUE(std::none_of(late.recorder.lines.begin(), late.recorder.lines.end(), isEvent));
}

TEST_F(LimitsTest, AMalformedFrameIsAnsweredWithAnErrorAndTheConnectionClosed) {
  Device& member = AddMember("ward");
  // The hello flag says whether a valid hello goes out before the frame. It is false where the
  // hello itself is under test: one case leaves it out and the other sends protocol 99. The
  // explicit length of 2 builds the string from exactly those bytes.
  const struct {
    const char* what;
    bool hello;
    std::string frame;
    bool binary;
    ErrorCode code;
  } cases[] = {
      {"not msgpack", true, "\xc1\xc1", true, ErrorCode::kMalformed},
      {"a text frame", true, "hello", false, ErrorCode::kMalformed},
      {"an unknown message type", true, std::string("\x91\x7f", 2), true, ErrorCode::kMalformed},
      {"a message before hello", false, wire::EncodeFrame(wire::ClientMessage(wire::JoinLobby{})), true,
       ErrorCode::kProtocol},
      {"another protocol", false, wire::EncodeFrame(wire::ClientMessage(wire::Hello{99, "wordward", "1"})),
       true, ErrorCode::kProtocol},
  };
  // A refusal ends the connection, so a case cannot reuse the one before it. The error has to be
  // read before the close: it is the client's explanation of why the stream ended.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RawClient raw;
    ASSERT_TRUE(raw.Connect(server_->port()));
    if (c.hello) raw.Hello();
    raw.SendFrame(c.frame, c.binary);
    const auto error = raw.NextOf<wire::Error>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, c.code) << error->message;
    EXPECT_EQ(raw.WaitForClose(), kClosePolicy);
  }
  // Five refused connections later, a newcomer can still join and the old member still hears of
  // it, which shows that the room as well as the member's own connection survived.
  Device& newcomer = AddMember("ward");
  ASSERT_TRUE(RunUntil([&] { return member.recorder.Has("entered " + std::to_string(newcomer.actor())); }));
  EXPECT_TRUE(member.client->connected());
}

// The path has to match in full and in case: "/rooms/x" and "/Voice" are refused although they
// resemble served endpoints. A query is left out of the comparison, so "/rooms?v=1" is accepted.
TEST_F(LimitsTest, AnEndpointOtherThanRoomsChatOrVoiceIsRefusedAtTheUpgrade) {
  for (const char* path : {"/", "/lobby", "/rooms/x", "/chat/rooms", "/Voice"}) {
    RawClient raw;
    EXPECT_FALSE(raw.Connect(server_->port(), path)) << path;
  }
  for (const char* path : {"/rooms?v=1", "/chat", "/voice?x"}) {
    RawClient raw;
    EXPECT_TRUE(raw.Connect(server_->port(), path)) << path;
  }
}

TEST_F(LimitsTest, AConnectionThatNeverAsksForTheUpgradeIsClosedAtTheHandshakeDeadline) {
  // One second keeps the deadline well inside the five seconds the poll below waits, so a timeout
  // there means that the service did not close.
  Restart([](ServerSettings& s) { s.handshakeTimeoutSeconds = 1; });
  boost::asio::io_context context;
  boost::asio::ip::tcp::socket silent(context);
  silent.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server_->port())});
  // The service ends the stream within the deadline; a poll of five seconds would time out.
  pollfd watch{silent.native_handle(), POLLIN, 0};
  // An end of stream makes a socket readable, so poll returns 1 for it; 0 would mean that the five
  // seconds ran out.
  ASSERT_EQ(poll(&watch, 1, 5000), 1);
  char byte = 0;
  // Zero from recv is an orderly end of stream. A reset would give -1, and a byte sent by the
  // service would give 1.
  EXPECT_EQ(recv(silent.native_handle(), &byte, 1, 0), 0);
}

TEST_F(LimitsTest, AnOversizedMessageIsRefusedAndTheConnectionStays) {
  Restart([](ServerSettings& s) {
    s.maxMessageBytes = 1024;
    s.sendQueueBytes = 64 * 1024;
  });
  RawClient raw;
  ASSERT_TRUE(raw.Connect(server_->port()));
  raw.Hello();
  // The text alone is 5000 bytes against a limit of 1024, so the message is too large whatever its
  // encoding adds.
  raw.Send(wire::SendCall{kObjectId, "Big", CallTarget::kAll, {std::string(5000, 'x')}});
  const auto error = raw.NextOf<wire::Error>();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, ErrorCode::kTooLarge);
  EXPECT_EQ(error->message, "a message may hold at most 1024 bytes");
  // The answer to this ping shows that the service got past the refused message and reads the next
  // one correctly on the same connection.
  raw.Send(wire::Ping{7});
  const auto pong = raw.NextOf<wire::Pong>();
  ASSERT_TRUE(pong);
  EXPECT_EQ(pong->sequence, 7u);
}

// Packs pings numbered from 1 to count into one frame: Encode appends to the string, so the
// messages lie back to back. The numbers let a test tell which pings were answered.
std::string Pings(int count) {
  std::string frame;
  for (int i = 1; i <= count; ++i)
    wire::Encode(wire::ClientMessage(wire::Ping{static_cast<std::uint32_t>(i)}), frame);
  return frame;
}

TEST_F(LimitsTest, AClientAboveTheRateIsRefusedAndOneThatKeepsFloodingIsDropped) {
  Restart([](ServerSettings& s) {
    s.messagesPerSecond = 100;
    s.messageBurst = 100;
    s.floodStrikes = 50;
  });
  RawClient calm;
  ASSERT_TRUE(calm.Connect(server_->port()));
  calm.Hello();
  // The hello counts against the burst too, so 99 pings bring the total to exactly the 100
  // allowed.
  calm.SendFrame(Pings(99));
  const auto last = calm.NextOf<wire::Pong>();
  // The pongs come one by one; the loop reads on to number 99 and stops with an empty value if the
  // answers end early, which the assertion then reports.
  std::optional<wire::Pong> pong = last;
  while (pong && pong->sequence < 99) pong = calm.NextOf<wire::Pong>();
  ASSERT_TRUE(pong) << "a burst within the limit is served whole";

  RawClient flooder;
  ASSERT_TRUE(flooder.Connect(server_->port()));
  flooder.Hello();
  flooder.SendFrame(Pings(400));
  int pongs = 0;
  int refusals = 0;
  // Of the 400 pings about 99 use up what the hello left of the burst, and the next 51 are
  // refused. The remaining 250 or so get no answer because the connection is gone, so the loop
  // ends when Next has nothing more to return.
  while (auto message = flooder.Next()) {
    if (std::holds_alternative<wire::Pong>(*message)) ++pongs;
    if (auto* error = std::get_if<wire::Error>(&*message)) {
      EXPECT_EQ(error->code, ErrorCode::kRateLimited);
      ++refusals;
    }
  }
  EXPECT_TRUE(flooder.closed());
  EXPECT_EQ(flooder.closeReason(), "flooding");
  // The count of pongs is a range because the allowance refills at 100 a second while the frame is
  // being handled: a delay of 10 ms lets one more ping through.
  EXPECT_GE(pongs, 98);  // the burst, less the hello
  EXPECT_LE(pongs, 102);
  EXPECT_EQ(refusals, 51);  // fifty refusals, and the one past the strikes that ends it
  EXPECT_TRUE(ServerLogged("dropped a client that keeps flooding"));
}

// While the answer to a wrong password waits, what the client sends behind it waits too, up to a
// bound past which it is refused at once.
TEST_F(LimitsTest, MessagesBehindAWrongPasswordWaitForItsAnswerUpToABound) {
  RoomOptions guarded;
  guarded.password = "1234";
  AddMember("ward", guarded);
  RawClient raw;
  ASSERT_TRUE(raw.Connect(server_->port()));
  raw.Hello();
  // The join and the pings share one frame, so the pings are already behind the join when its
  // password is found wrong.
  std::string frame = wire::EncodeFrame(wire::ClientMessage(wire::JoinRoom{"ward", "0000", "", "", ""}));
  frame += Pings(100);
  raw.SendFrame(frame);
  std::vector<std::string> answers;
  // One answer is due for the join and one for each of the 100 pings, hence 101. They are kept in
  // order of arrival, as the order is what the test is about.
  while (answers.size() < 101) {
    const auto message = raw.Next();
    ASSERT_TRUE(message) << answers.size();
    if (const auto* error = std::get_if<wire::Error>(&*message)) {
      answers.push_back("error " + std::to_string(static_cast<int>(error->code)));
    } else if (const auto* failed = std::get_if<wire::JoinFailed>(&*message)) {
      answers.push_back("join failed " + std::to_string(static_cast<int>(failed->code)));
    } else if (const auto* pong = std::get_if<wire::Pong>(&*message)) {
      answers.push_back("pong " + std::to_string(pong->sequence));
    }
  }
  // Pings 1 to 64 are held back; 65 to 100 find no place and are refused at once, so their 36
  // errors overtake the join's own answer. Once that answer is out, the held pings are served in
  // the order they were sent.
  std::vector<std::string> expected(36, "error 5");
  expected.push_back("join failed 23");
  for (int i = 1; i <= 64; ++i) expected.push_back("pong " + std::to_string(i));
  EXPECT_EQ(answers, expected);
}

TEST_F(LimitsTest, AClientThatStopsReadingIsDroppedWithoutSlowingItsRoom) {
  // The limit must stay above the 8 KiB text sent below, or the calls would be refused as too
  // large before filling a queue.
  Restart([](ServerSettings& s) { s.maxMessageBytes = 16 * 1024; });
  Device& a = AddMember("ward");
  Device& b = AddMember("ward");
  RawClient sleeper;
  ASSERT_TRUE(sleeper.Connect(server_->port(), "/rooms", 16 * 1024));
  sleeper.Hello();
  sleeper.Send(wire::JoinRoom{"ward", "", "", "", ""});
  // This is the last message the sleeper reads. It stays connected and in the room, so calls to
  // the others keep being addressed to it.
  ASSERT_TRUE(sleeper.NextOf<wire::RoomJoined>());
  ASSERT_TRUE(RunUntil([&] { return a.recorder.Has("entered 3"); }));

  // Far more than the socket buffers and the send queue hold together, at a pace a reading device
  // keeps up with: every batch has reached b before the next is sent.
  constexpr int kBatches = 60;
  // 60 batches of 50 calls with 8 KiB of text make 3000 calls and about 24 million bytes for each
  // receiver.
  constexpr int kCalls = 50;
  const std::string text(8 * 1024, 'w');
  for (int batch = 0; batch < kBatches; ++batch) {
    for (int i = 0; i < kCalls; ++i) a.client->Call(kObjectId, "Words", CallTarget::kOthers, {text});
    Settle();
    // The exact total is checked after each batch, 50 after the first and 100 after the second, so
    // a sleeper that held up the room would show here at once.
    ASSERT_EQ(b.calls.size(), static_cast<std::size_t>((batch + 1) * kCalls));
  }
  // The others are told that actor 3 is gone, so the drop also takes the sleeper out of the room,
  // not just off the network.
  ASSERT_TRUE(RunUntil([&] { return a.recorder.Has("left 3 gone"); }));
  EXPECT_TRUE(ServerLogged("dropped a client that does not read: its send queue is full"));
  EXPECT_TRUE(b.client->connected());
}

TEST_F(LimitsTest, AHelloWithAVersionPast64BytesIsRefused) {
  // The two lengths lie on either side of the limit: 64 bytes are still welcomed and 65 are
  // refused.
  for (const std::size_t bytes : {std::size_t{64}, std::size_t{65}}) {
    SCOPED_TRACE(bytes);
    RawClient raw;
    ASSERT_TRUE(raw.Connect(server_->port()));
    // The hello is built by hand, since the test has to choose the version it carries.
    raw.Send(wire::Hello{wire::kProtocolVersion, "wordward", std::string(bytes, 'v')});
    if (bytes == 64) {
      EXPECT_TRUE(raw.NextOf<wire::Welcome>());
      continue;
    }
    const auto error = raw.NextOf<wire::Error>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ErrorCode::kApplication);
    EXPECT_EQ(error->message, "an application version may hold at most 64 bytes");
    EXPECT_EQ(raw.WaitForClose(), kClosePolicy);
    EXPECT_EQ(raw.closeReason(), "application not served");
  }
}

TEST_F(LimitsTest, TheRoomLimitHoldsForAnApplicationIdWhateverTheVersionsOfItsRooms) {
  Restart([](ServerSettings& s) { s.maxRooms = 2; });
  // The first recorded line is "connected", so a second one means that the create was answered,
  // whether it succeeded or failed. The checks are EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  auto create = [&](const std::string& version, const std::string& room) -> Device& {
    Device& device = AddDevice(version);
    device.client->Connect();
    EXPECT_TRUE(RunUntil([&] { return device.client->connected(); }));
    device.client->CreateRoom(room, {});
    EXPECT_TRUE(RunUntil([&] { return device.recorder.lines.size() > 1; }));
    return device;
  };
  Device& first = create("1", "one");
  EXPECT_TRUE(create("2", "two").client->room());
  // Versions "1" and "2" hold one room each, which uses up the limit of 2. Were rooms counted by
  // version, this one would be the first of version "3" and would be created.
  Device& third = create("3", "three");
  EXPECT_TRUE(third.recorder.Has("join failed 25: no room can be created: too many rooms"));
  // Room "one" loses its sole member and closes, which frees a place. Settle gives the leave time
  // to take effect before the other connection asks again.
  first.client->LeaveRoom();
  Settle();
  third.client->CreateRoom("three", {});
  EXPECT_TRUE(RunUntil([&] { return third.client->room() != nullptr; }));
}

// An application (an id and a version) with nobody connected and no room left is let go, so
// versions that come and go leave nothing behind.
TEST_F(LimitsTest, AnApplicationLastsWhileAConnectionOrARoomOfItsIsThere) {
  // Statistics every second make the count of applications show up in the log soon after it
  // changes, and an empty room lasts two seconds, so both fit in the wait of 4 below.
  Restart([](ServerSettings& s) {
    s.statsSeconds = 1;
    s.emptyRoomSeconds = 2;
  });
  auto logged = [&](const std::string& count) {
    return RunUntil([&] { return ServerLogged("applications=" + count); }, 4);
  };
  RoomOptions kept;
  // A player that stays forever is kept as inactive after the disconnect, so the room still has
  // someone to wait for.
  kept.settings.playerTtlMs = RoomSettings::kForever;
  Device& member = AddMember("ward", kept);
  for (const char* version : {"2", "3"}) {
    Device& device = AddDevice(version);
    device.client->Connect();
    ASSERT_TRUE(RunUntil([&] { return device.client->connected(); }));
    device.client->JoinLobby();
  }
  ASSERT_TRUE(logged("3"));
  {
    // Counts logged earlier, such as the one from before versions "2" and "3" connected, would
    // satisfy the next checks at once. The lock is needed because the server writes to this log
    // while the test runs.
    std::lock_guard lock(logMutex_);
    serverLog_.clear();
  }
  // Versions "2" and "3" had devices in the lobby but no rooms, so they go with their connections.
  // That leaves the member's application, held by its room alone.
  for (auto& device : devices_) device->client->Disconnect();
  // The room waits for its inactive player, and keeps its application meanwhile.
  ASSERT_TRUE(logged("1"));
  EXPECT_FALSE(member.client->connected());
  // The inactive player has no time limit, yet the room still closes once it has been without a
  // connection for emptyRoomSeconds, and its application goes with it.
  EXPECT_TRUE(logged("0"));
}

TEST_F(LimitsTest, ConnectionsPastTheLimitAreRefusedUntilOneIsGivenBack) {
  Restart([](ServerSettings& s) { s.maxConnections = 2; });
  // Held by pointer so that the test can end this connection midway by destroying the client.
  auto first = std::make_unique<RawClient>();
  RawClient second;
  RawClient third;
  ASSERT_TRUE(first->Connect(server_->port()));
  ASSERT_TRUE(second.Connect(server_->port()));
  EXPECT_FALSE(third.Connect(server_->port()));
  EXPECT_EQ(server_->connections(), 2u);
  EXPECT_TRUE(ServerLogged("at the limit of 2 connections: refusing more"));
  first.reset();
  // The service learns of the closed connection a little later; asking for the fourth before the
  // count drops could still meet the limit.
  ASSERT_TRUE(RunUntil([&] { return server_->connections() == 1; }));
  RawClient fourth;
  EXPECT_TRUE(fourth.Connect(server_->port()));
}

TEST_F(LimitsTest, StoppingTellsEveryClientWhy) {
  Device& a = AddMember("ward");
  // This device is connected but in no room, so a goodbye sent through rooms alone would miss it.
  Device& watcher = AddDevice();
  watcher.client->Connect();
  ASSERT_TRUE(RunUntil([&] { return watcher.client->connected(); }));
  server_->Stop();
  ASSERT_TRUE(RunUntil([&] { return a.recorder.Has("disconnected: server shutting down"); }));
  ASSERT_TRUE(RunUntil([&] { return watcher.recorder.Has("disconnected: server shutting down"); }));
  EXPECT_FALSE(a.client->connected());
  EXPECT_EQ(a.client->room(), nullptr);
}

}  // namespace
}  // namespace ww::realtime::testing
