// Several nodes sharing one Redis: a room is held by one node and a device that asks another is
// sent there; lobbies list the rooms of every node; two nodes never both create one name; a node
// that loses Redis keeps serving its rooms, and rooms of a node that is gone leave the directory.
#include <gtest/gtest.h>

#include "servers/realtime/fixture.h"
#include "servers/realtime/nodes/redis_server.h"

namespace ww::realtime::testing {
namespace {

using namespace services;

// Node timers (refresh, expiry, retry) run this many times faster, so the tests take seconds.
constexpr double kTimeScale = 20;

// Runs two or more nodes in the test process against one real Redis and watches them through
// devices, raw clients and the Redis keys themselves. A request goes to one node, which looks the
// room up in the shared directory and either serves it or answers with the address of the node
// that holds it; the device then follows. Redis must be up before a node starts, and node ids must
// differ, since directory entries name the holder by id. All nodes write to one log, and server_
// is node "a" throughout.
class NodesTest : public RealtimeTest {
 protected:
  // Start returns a description of what went wrong, empty on success. With that settled, the
  // fixture's own server is restarted as node "a" and a second node joins it.
  void SetUp() override {
    const std::string problem = redis_.Start();
    ASSERT_EQ(problem, "");
    Restart([&](ServerSettings& s) { Join(s, "a"); });
    b_ = StartNode("b");
  }

  // The nodes are destroyed while redis_ still exists, so none of them loses its directory during
  // teardown. Clearing others_ also leaves b_ dangling, so nothing may use it afterwards.
  void TearDown() override {
    RealtimeTest::TearDown();
    others_.clear();
  }

  // Holds what makes a server a node of the shared directory. A test that restarts node "a" with
  // other settings calls it again.
  void Join(ServerSettings& s, const std::string& id) {
    s.redis = redis_.address();
    s.nodeId = id;
    s.timeScale = kTimeScale;
  }

  // Another node on the same Redis.
  RealtimeServer* StartNode(const std::string& id, const std::string& publicUrl = {}) {
    // Starts from a copy of the fixture's settings, so the new node differs just in its id and
    // public address and settings_ stays as it was.
    ServerSettings s = settings_;
    Join(s, id);
    s.publicUrl = publicUrl;
    // The callback writes to the log of the fixture under its mutex because several nodes may log
    // at once. ServerLogged therefore cannot tell which node wrote a line.
    others_.push_back(std::make_unique<RealtimeServer>(s, [this](std::string_view line) {
      std::lock_guard lock(logMutex_);
      serverLog_.emplace_back(line);
    }));
    EXPECT_TRUE(others_.back()->Start());
    // The pointer stays valid when more nodes are added, since the vector moves the owning
    // pointers and not the servers.
    return others_.back().get();
  }

  // The version is fixed at "1", so devices on different nodes belong to the same application and
  // can see each other's rooms.
  Device& Connected(RealtimeServer& node) {
    devices_.push_back(std::make_unique<Device>(node.url(), "1"));
    Device& device = *devices_.back();
    device.client->Connect();
    EXPECT_TRUE(RunUntil([&] { return device.client->connected(); }));
    return device;
  }

  Device& InLobby(RealtimeServer& node) {
    Device& device = Connected(node);
    device.client->JoinLobby();
    EXPECT_TRUE(RunUntil([&] { return device.client->inLobby(); }));
    return device;
  }

  bool InRoom(Device& device) { return device.client->room() != nullptr; }

  // Members are destroyed in reverse order, so with redis_ declared first it outlives the nodes
  // below it.
  RedisServer redis_;
  std::vector<std::unique_ptr<RealtimeServer>> others_;
  // Points into others_, which owns the node.
  RealtimeServer* b_ = nullptr;
};

// A player that drops out stays in the room as inactive for playerTtlMs, which the rejoin test
// relies on. An empty password leaves the room open to anyone.
RoomOptions Listed(const std::string& password = {}) {
  RoomOptions options;
  options.settings.lobbyKeys = {"rn"};
  options.settings.playerTtlMs = 60000;
  options.password = password;
  options.properties = {{"rn", std::string("Ward")}};
  return options;
}

TEST_F(NodesTest, ADeviceSentToTheNodeThatHoldsTheRoomPlaysThereAndComesBackThroughItsToken) {
  Device& host = Connected(*server_);
  host.client->CreateRoom("ward", Listed());
  ASSERT_TRUE(RunUntil([&] { return InRoom(host); }));

  Device& guest = Connected(*b_);
  guest.client->JoinRoom("ward");
  ASSERT_TRUE(RunUntil([&] { return InRoom(guest) && host.recorder.Has("entered 2"); }))
      << ::testing::PrintToString(guest.recorder.lines);
  // The whole record is compared, so a "disconnected" or a second "connected" from the change of
  // node would fail the test.
  EXPECT_EQ(guest.recorder.lines, (std::vector<std::string>{"connected", "joined"}))
      << "the game sees a join, not the move to another node";
  EXPECT_EQ(guest.client->room()->players.size(), 2u);

  host.client->Call(kObjectId, "Deal", CallTarget::kOthers, {std::int32_t{7}});
  guest.client->Call(kObjectId, "Take", CallTarget::kOthers, {std::string("card")});
  ASSERT_TRUE(RunUntil([&] { return !guest.calls.empty() && !host.calls.empty(); }));
  // Calls go both ways to show that the two devices share one room on one node, where the host is
  // actor 1 and the guest actor 2.
  EXPECT_EQ(guest.calls, std::vector<std::string>{"from 1: Deal[7]"});
  EXPECT_EQ(host.calls, std::vector<std::string>{"from 2: Take[\"card\"]"});

  // A create of a name another node holds joins that room.
  Device& late = Connected(*b_);
  late.client->CreateRoom("ward", Listed());
  ASSERT_TRUE(RunUntil([&] { return InRoom(late); }));
  EXPECT_FALSE(late.recorder.Has("created"));
  EXPECT_EQ(late.actor(), 3);

  // Back through the node it first asked: the token names the node that holds the room.
  guest.client->Disconnect();
  // The room must have marked the guest inactive before it returns; the rejoin then has a place to
  // give back.
  ASSERT_TRUE(RunUntil([&] { return host.recorder.Has("left 2 inactive"); }));
  guest.client->Connect();
  ASSERT_TRUE(guest.client->RejoinRoom());
  ASSERT_TRUE(RunUntil([&] { return InRoom(guest); })) << ::testing::PrintToString(guest.recorder.lines);
  // Getting number 2 again shows that the old place was resumed. A fresh join would have been
  // given a new number, as 3 is already taken.
  EXPECT_EQ(guest.actor(), 2);
  EXPECT_TRUE(RunUntil([&] { return b_->connections() == 0; }))
      << "every device left the node that sent it on";
}

TEST_F(NodesTest, MessagesAfterAJoinWaitForTheDirectorysAnswer) {
  Device& host = Connected(*server_);
  host.client->CreateRoom("ward", {});
  ASSERT_TRUE(RunUntil([&] { return InRoom(host); }));
  RawClient raw;
  ASSERT_TRUE(raw.Connect(b_->port()));
  raw.Hello();
  // The ping follows the join in the same frame, so it is there while the node is still asking
  // Redis. An answer given at once would overtake the redirect.
  std::string frame = wire::EncodeFrame(wire::ClientMessage(wire::JoinRoom{"ward", "", "", "", ""}));
  wire::Encode(wire::ClientMessage(wire::Ping{5}), frame);
  raw.SendFrame(frame);
  const auto first = raw.Next();
  // A raw client does not follow redirects, so the message itself can be examined here, along with
  // the pong that the first node still sends after it.
  ASSERT_TRUE(first && std::holds_alternative<wire::Redirect>(*first));
  EXPECT_EQ(std::get<wire::Redirect>(*first).url, server_->url());
  const auto second = raw.Next();
  ASSERT_TRUE(second && std::holds_alternative<wire::Pong>(*second));
  EXPECT_EQ(std::get<wire::Pong>(*second).sequence, 5u);
}

TEST_F(NodesTest, ADeviceFollowsNoRedirectOutsideTheRoomsEndpointNorEndlessOnes) {
  // In the first case the address has a path that is not the rooms endpoint, and the device
  // refuses to go there. In the second, node "a" looks the room up, finds the misled node and
  // hands out that node's address, which is its own, so the device would circle until it gives up
  // after 3 nodes.
  const struct {
    std::string publicUrl;
    std::string failure;
  } cases[] = {
      {"ws://127.0.0.1:1/elsewhere/",
       "join failed 27: the room was not joined: the service sent this device to "
       "ws://127.0.0.1:1/elsewhere/, "
       "which is not a rooms address"},
      // A node that names the first one as its address sends every device back there.
      {server_->url(), "join failed 27: the room was not joined: 3 nodes in a row sent the request on"},
  };
  for (const auto& c : cases) {
    // The count of other nodes already includes "b", so the ids are "misled1" and "misled2". The
    // id doubles as the room's name, which keeps the two cases apart in the directory.
    const std::string id = "misled" + std::to_string(others_.size());
    RealtimeServer* misled = StartNode(id, c.publicUrl);
    Device& host = Connected(*misled);
    host.client->CreateRoom(id, {});
    ASSERT_TRUE(RunUntil([&] { return InRoom(host); }));
    Device& guest = Connected(*server_);
    guest.client->JoinRoom(id);
    ASSERT_TRUE(RunUntil([&] { return guest.recorder.lines.size() > 1; }));
    EXPECT_EQ(guest.recorder.lines, (std::vector<std::string>{"connected", c.failure}));
    EXPECT_EQ(guest.client->room(), nullptr);
  }
}

TEST_F(NodesTest, ALobbyListsTheRoomsOfEveryNodeWithoutTheirPasswords) {
  Device& watcher = InLobby(*b_);
  Device& host = Connected(*server_);
  host.client->CreateRoom("ward", Listed("secret"));
  ASSERT_TRUE(RunUntil([&] { return watcher.client->rooms().contains("ward"); }));
  const RoomInfo& listed = watcher.client->rooms().at("ward");
  EXPECT_EQ(listed.properties, (Properties{{"rn", std::string("Ward")}}));
  EXPECT_EQ(listed.playerCount, 1);
  // The lobby learns that a password is needed; the password itself is no part of the entry.
  EXPECT_TRUE(listed.isPrivate);

  // A node started later reads the list that is already there.
  RealtimeServer* c = StartNode("c");
  Device& later = InLobby(*c);
  ASSERT_TRUE(RunUntil([&] { return later.client->rooms().contains("ward"); }));

  // A wrong password is refused by the node that holds the room.
  Device& guest = Connected(*c);
  guest.client->JoinRoom("ward", "guess");
  ASSERT_TRUE(RunUntil([&] { return guest.recorder.Has("join failed 23: wrong password for room ward"); }))
      << ::testing::PrintToString(guest.recorder.lines);

  host.client->LeaveRoom();
  ASSERT_TRUE(RunUntil(
      [&] { return watcher.recorder.Has("room ward removed") && later.recorder.Has("room ward removed"); }));
  // The password is right this time, so the failure can come only from the room being gone from
  // the directory.
  guest.client->JoinRoom("ward", "secret");
  ASSERT_TRUE(RunUntil([&] { return guest.recorder.Has("join failed 20: no room named ward"); }))
      << ::testing::PrintToString(guest.recorder.lines);
}

TEST_F(NodesTest, TwoNodesAskedToCreateOneNameAtOnceMakeOneRoom) {
  // Which request wins depends on timing, so the race is run three times, each with a new name.
  for (int round = 0; round < 3; ++round) {
    const std::string name = "race" + std::to_string(round);
    Device& one = Connected(*server_);
    Device& two = Connected(*b_);
    // Neither create is waited for before the other is sent, so both nodes may find the name free
    // before one of them has claimed it.
    one.client->CreateRoom(name, {});
    two.client->CreateRoom(name, {});
    // Two players seen from both sides rule out two rooms of one name, where each device would see
    // itself alone.
    ASSERT_TRUE(RunUntil([&] {
      return InRoom(one) && InRoom(two) && one.client->room()->players.size() == 2 &&
             two.client->room()->players.size() == 2;
    })) << ::testing::PrintToString(one.recorder.lines)
        << ::testing::PrintToString(two.recorder.lines);
    // The device that loses the race is placed in the winner's room as a joiner, so "created" is
    // recorded once in total.
    EXPECT_EQ(one.recorder.Count("created") + two.recorder.Count("created"), 1u);
    EXPECT_NE(one.actor(), two.actor()) << "one room, two actors";
  }
}

TEST_F(NodesTest, ANodePastItsRoomTargetSendsNewRoomsToALessLoadedNode) {
  Restart([&](ServerSettings& s) {
    Join(s, "a");
    s.roomTarget = 1;
  });
  // Reads the holder straight from the room's entry in Redis, since a device is not told which
  // node it ended up on. A command without a reply gives "?", which matches no node.
  auto holder = [&](const std::string& name) {
    const auto node = redis_.Command({"HGET", "ww:room:8:wordward1:1:" + name, "node"});
    return node ? node->text : std::string("?");
  };
  Device& first = Connected(*server_);
  first.client->CreateRoom("first", {});
  ASSERT_TRUE(RunUntil([&] { return InRoom(first); }));
  EXPECT_EQ(holder("first"), "a") << "under its target a node keeps what it is asked for";
  // Node a sends a room on only to a node whose load it has read.
  ASSERT_TRUE(RunUntil([&] { return server_->knownNodes() >= 2; }));

  Device& second = Connected(*server_);
  second.client->CreateRoom("second", {});
  ASSERT_TRUE(RunUntil([&] { return InRoom(second); })) << ::testing::PrintToString(second.recorder.lines);
  // The device was sent on to another node, yet it still records a creation, because the room was
  // new there.
  EXPECT_TRUE(second.recorder.Has("created"));
  EXPECT_EQ(holder("second"), "b");

  // Its own rooms are still joined where they are.
  Device& guest = Connected(*server_);
  // Node "a" is at its target of 1, but the name already exists there. The target steers new rooms
  // only, so the guest becomes actor 2 in the old one.
  guest.client->CreateRoom("first", {});
  ASSERT_TRUE(RunUntil([&] { return InRoom(guest); }));
  EXPECT_EQ(guest.actor(), 2);
}

TEST_F(NodesTest, ANodeThatLosesRedisKeepsItsRoomsAndListsThemAgainWhenRedisReturns) {
  Device& host = Connected(*server_);
  host.client->CreateRoom("ward", Listed());
  ASSERT_TRUE(RunUntil([&] { return InRoom(host); }));
  Device& guest = Connected(*server_);
  guest.client->JoinRoom("ward");
  ASSERT_TRUE(RunUntil([&] { return InRoom(guest); }));

  // The nodes keep the address they were given at the start, so Redis has to return on the same
  // port; it is noted before the server is killed.
  const int port = redis_.port();
  redis_.Kill();
  ASSERT_TRUE(
      RunUntil([&] { return ServerLogged("redis directory 127.0.0.1:" + std::to_string(port) + " lost"); }));
  // Calls inside a room pass through its node alone, so losing the directory does not interrupt
  // them.
  host.client->Call(kObjectId, "StillHere", CallTarget::kOthers);
  ASSERT_TRUE(RunUntil([&] { return !guest.calls.empty(); }));
  EXPECT_EQ(guest.calls, std::vector<std::string>{"from 1: StillHere[]"});

  Device& newcomer = Connected(*server_);
  // A new name cannot be claimed without the directory. Creating the room anyway could leave two
  // nodes holding one name, so the request is refused.
  newcomer.client->CreateRoom("other", {});
  ASSERT_TRUE(RunUntil([&] { return newcomer.recorder.lines.size() > 1; }));
  EXPECT_EQ(newcomer.recorder.lines.back(), "join failed 26: the room directory is not answering; try again");
  newcomer.client->JoinRoom("ward");
  ASSERT_TRUE(RunUntil([&] { return InRoom(newcomer); })) << "its own rooms need no directory";

  // A Redis that starts empty learns the room again from its node, with what changed meanwhile.
  ASSERT_EQ(redis_.Start(port), "");
  Device& watcher = InLobby(*b_);
  // The three players are the host, the guest and the newcomer that joined while Redis was down,
  // so the node must publish its present state and not the last one it had stored. The entry is
  // looked up with find because it may not have arrived yet.
  ASSERT_TRUE(RunUntil(
      [&] {
        auto it = watcher.client->rooms().find("ward");
        return it != watcher.client->rooms().end() && it->second.playerCount == 3;
      },
      10));
  // Node "b" can send this device on only if the relisted entry names its holder again, which the
  // lobby listing alone would not prove.
  Device& late = Connected(*b_);
  late.client->JoinRoom("ward");
  ASSERT_TRUE(RunUntil([&] { return InRoom(late); })) << ::testing::PrintToString(late.recorder.lines);
}

TEST_F(NodesTest, TheRoomsOfANodeThatIsGoneLeaveTheDirectoryAndEveryLobby) {
  // A node that stopped without a word: its room entry stays, its registration has expired.
  const std::string key = "ww:room:8:wordward1:1:ghost";
  RoomInfo ghost;
  ghost.name = "ghost";
  ghost.maxPlayers = 16;
  // The info field holds an encoded RoomList frame with one room in it, so the entry is built by
  // encoding such a message.
  const std::string listing = wire::EncodeFrame(wire::ServerMessage(wire::RoomList{{ghost}}));
  ASSERT_TRUE(redis_.Command({"HSET", key, "app", "8:wordward1:1", "node", "gone", "info", listing}));
  // Makes sure that no node is registered as "gone"; otherwise the entry would count as a live
  // room and nothing should remove it.
  const auto node = redis_.Command({"EXISTS", "ww:node:gone"});
  ASSERT_TRUE(node);
  EXPECT_EQ(node->integer, 0);

  RealtimeServer* c = StartNode("c");  // reads the directory as it starts
  Device& watcher = InLobby(*c);
  ASSERT_TRUE(RunUntil([&] { return watcher.recorder.Has("room ghost removed"); }, 10))
      << ::testing::PrintToString(watcher.recorder.lines);
  // The watcher's record shows that the lobby dropped the room; this checks that the entry was
  // deleted from Redis too, so that nodes started later do not list it again.
  const auto entry = redis_.Command({"EXISTS", key});
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->integer, 0);

  // A join that finds such an entry removes it too.
  ASSERT_TRUE(redis_.Command({"HSET", key, "app", "8:wordward1:1", "node", "gone", "info", listing}));
  // The entry was written again just before, and this time a join through node "b" runs into it.
  // The guest must be told that there is no such room and not be sent to a node that does not
  // exist.
  Device& guest = Connected(*b_);
  guest.client->JoinRoom("ghost");
  ASSERT_TRUE(RunUntil([&] { return guest.recorder.Has("join failed 20: no room named ghost"); }));
  const auto again = redis_.Command({"EXISTS", key});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->integer, 0);
}

}  // namespace
}  // namespace ww::realtime::testing
