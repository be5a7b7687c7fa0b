// The default lobby's room list on the real service: rooms added, changed and removed, with their
// lobby-listed properties, player count, maximum and flags.
#include <gtest/gtest.h>

#include "servers/realtime/fixture.h"

namespace ww::realtime::testing {
namespace {

using namespace services;

// Compares what a device in the lobby is told with what happens in rooms held by other devices. A
// change made by a room's member goes to the service, which passes it on to the lobby; there it
// updates the watcher's rooms() and adds a line to its recorder. The map shows the present state,
// while the recorder shows how often and in what order changes came. Waiting is done on one of the
// two, and Settle is used where no change should come.
class LobbyTest : public RealtimeTest {
 protected:
  // Adds a device and returns it once it is in the lobby. The connection has to be up before the
  // lobby is asked for, hence the two waits.
  Device& Watcher() {
    Device& watcher = AddDevice();
    watcher.client->Connect();
    EXPECT_TRUE(RunUntil([&] { return watcher.client->connected(); }));
    watcher.client->JoinLobby();
    EXPECT_TRUE(RunUntil([&] { return watcher.client->inLobby(); }));
    return watcher;
  }
};

// Sets three properties but lists just "rn" and "mt" for the lobby, so "seats" serves as the key
// whose changes must stay inside the room.
RoomOptions Listed() {
  RoomOptions options;
  options.settings.maxPlayers = 12;
  options.settings.lobbyKeys = {"rn", "mt"};
  options.properties = {{"rn", std::string("Ward")}, {"mt", std::int32_t{2}}, {"seats", std::string("0,1")}};
  return options;
}

TEST_F(LobbyTest, TheListFollowsRoomsAsTheyAreAddedChangedAndRemoved) {
  Device& watcher = Watcher();
  Device& a = AddMember("ward", Listed());
  ASSERT_TRUE(RunUntil([&] { return watcher.client->rooms().contains("ward"); }));
  // This reference is read only until the next change of the room; the later checks look the entry
  // up again.
  const RoomInfo& listed = watcher.client->rooms().at("ward");
  EXPECT_EQ(listed.properties, (Properties{{"mt", std::int32_t{2}}, {"rn", std::string("Ward")}}))
      << "only the lobby-listed keys";
  EXPECT_EQ(listed.playerCount, 1);
  EXPECT_EQ(listed.maxPlayers, 12);
  EXPECT_TRUE(listed.isOpen);
  EXPECT_TRUE(listed.isVisible);
  EXPECT_FALSE(listed.isPrivate);

  AddMember("ward");
  ASSERT_TRUE(RunUntil([&] { return watcher.client->rooms().at("ward").playerCount == 2; }));
  EXPECT_EQ(watcher.recorder.Count("room ward 2/12"), 1u) << "a change replaces the entry";

  // The number of changes is noted first, so that an update with unchanged contents would be
  // caught as well.
  const std::size_t before = watcher.recorder.roomChanges.size();
  a.client->SetRoomProperties({{"seats", std::string("1")}});
  Settle();
  Settle();
  EXPECT_EQ(watcher.recorder.roomChanges.size(), before)
      << "a key the lobby does not list changes nothing there";
  a.client->SetRoomProperties({{"mt", std::int32_t{3}}});
  ASSERT_TRUE(RunUntil([&] { return watcher.client->rooms().at("ward").properties.at("mt") == Value(3); }));

  // Closing a room keeps it in the list with isOpen false, while hiding it, the next step, takes
  // it out of the list. Showing it again puts it back.
  RoomSettingsUpdate closed;
  closed.isOpen = false;
  a.client->UpdateRoomSettings(closed);
  ASSERT_TRUE(RunUntil([&] { return !watcher.client->rooms().at("ward").isOpen; }));
  RoomSettingsUpdate hidden;
  hidden.isVisible = false;
  a.client->UpdateRoomSettings(hidden);
  ASSERT_TRUE(RunUntil([&] { return watcher.recorder.Has("room ward removed"); }));
  EXPECT_FALSE(watcher.client->rooms().contains("ward"));
  RoomSettingsUpdate shown;
  shown.isVisible = true;
  a.client->UpdateRoomSettings(shown);
  ASSERT_TRUE(RunUntil([&] { return watcher.client->rooms().contains("ward"); }));

  for (auto& device : devices_) device->client->LeaveRoom();
  // The first removal came from hiding the room, the second from its last member leaving. The
  // watcher is also among the devices told to leave, though it is in no room.
  ASSERT_TRUE(RunUntil([&] { return watcher.recorder.Count("room ward removed") == 2; }));
  EXPECT_TRUE(watcher.client->rooms().empty());
}

TEST_F(LobbyTest, ALaterMemberOfTheLobbyGetsTheWholeListAndHiddenRoomsNeverShow) {
  AddMember("one", Listed());
  AddMember("two", Listed());
  RoomOptions hidden = Listed();
  hidden.settings.isVisible = false;
  AddMember("hidden", hidden);
  // The watcher comes after the rooms, so it must learn of them from the list it gets on joining,
  // not from later additions.
  Device& watcher = Watcher();
  Settle();
  std::vector<std::string> names;
  for (const auto& [name, room] : watcher.client->rooms()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(watcher.recorder.Has("joined lobby"));

  // Visibility governs the list alone: a device that knows the name still gets in.
  Device& guest = AddDevice();
  guest.client->Connect();
  ASSERT_TRUE(RunUntil([&] { return guest.client->connected(); }));
  guest.client->JoinRoom("hidden");
  ASSERT_TRUE(RunUntil([&] { return guest.client->room() != nullptr; }))
      << "a hidden room is joined by its name";
}

TEST_F(LobbyTest, JoiningARoomLeavesTheLobby) {
  Device& watcher = Watcher();
  watcher.client->CreateRoom("mine", Listed());
  ASSERT_TRUE(RunUntil([&] { return watcher.client->room() != nullptr; }));
  EXPECT_FALSE(watcher.client->inLobby());
  // Were the watcher still in the lobby, this room would be recorded as "room other 1/12": one
  // player, and the maximum of 12 set by Listed.
  AddMember("other", Listed());
  Settle();
  Settle();
  EXPECT_FALSE(watcher.recorder.Has("room other 1/12"));
}

}  // namespace
}  // namespace ww::realtime::testing
