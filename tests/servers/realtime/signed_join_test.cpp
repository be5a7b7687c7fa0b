// Joins signed in with the content server's tickets: refused without a good one, stamped with the
// account's identity, and one actor per account in a room.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "fixture.h"
#include "servers/common/realtime_ticket.h"

namespace ww::realtime::testing {
namespace {

// The service is started with this key and the tests sign with it. A ticket signed with another
// key, such as the one built with 4 below, therefore counts as forged.
const server::Key kKey(server::kTicketKeyBytes, 3);

// Seconds since the epoch, the unit of a ticket's expiry.
std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

class SignedJoins : public RealtimeTest {
 protected:
  // Takes the place of RealtimeTest::SetUp without calling it: Restart brings the service up with
  // the ticket key set.
  void SetUp() override {
    Restart([](ServerSettings& settings) { settings.ticketKey = kKey; });
  }
  // A connected device that will send this ticket with its joins.
  Device& Connected(const std::string& ticket, const std::string& nickname = "Someone") {
    Device& device = AddDevice();
    device.client->SetIdentity(ticket, nickname);
    device.client->Connect();
    // EXPECT and not ASSERT, because a fatal assertion cannot return from a function that has a
    // result. After a failure the device is still handed back and the caller's own checks go on.
    EXPECT_TRUE(RunUntil([&] { return device.client->connected(); }));
    return device;
  }
  Device& Account(const std::string& userId, const std::string& nickname) {
    // The client claims the name "not Ann" while the ticket says "Ann". A test that then sees
    // "Ann" knows that the name came from the ticket. The ticket is good for 60 seconds, longer
    // than a test's waits.
    return Connected(server::SignTicket(kKey, {userId, nickname, Now() + 60}), "not " + nickname);
  }
  // Keeps a dropped player's place for a minute, so that it turns inactive instead of leaving the
  // room before the second device asks for it.
  static services::RoomOptions KeepsDroppedPlayers() {
    services::RoomOptions options;
    options.settings.playerTtlMs = 60000;
    return options;
  }
  bool InRoom(Device& device) {
    return RunUntil([&] { return device.client->room() != nullptr; });
  }
};

TEST_F(SignedJoins, AMissingForgedOrExpiredTicketIsRefused) {
  Device& host = Account("1", "Ann");
  host.client->CreateRoom("ward", {});
  ASSERT_TRUE(InRoom(host));
  // In order: no ticket, one signed with another key, one that ran out a second ago, and a
  // handwritten one that SignTicket never made.
  const std::string tickets[] = {
      "",
      server::SignTicket(server::Key(server::kTicketKeyBytes, 4), {"2", "Bob", Now() + 60}),
      server::SignTicket(kKey, {"2", "Bob", Now() - 1}),
      "2.Qm9i.99999999999.00",
  };
  for (const std::string& ticket : tickets) {
    // Connecting succeeds even with a bad ticket; the refusal comes with the join or the create.
    Device& device = Connected(ticket);
    device.client->JoinRoom("ward");
    device.client->CreateRoom("other", {});
    Settle();
    // One refusal for the join and one for the create. The room "ward" exists, so the join fails
    // for the ticket and not for a missing room.
    EXPECT_EQ(device.recorder.Count("join failed 28: not signed in"), 2u) << ticket;
    EXPECT_EQ(device.client->room(), nullptr);
  }
}

TEST_F(SignedJoins, EveryMemberSeesTheAccountsTheServiceChecked) {
  Device& ann = Account("1", "Ann");
  ann.client->CreateRoom("ward", {});
  ASSERT_TRUE(InRoom(ann));
  Device& bob = Account("2", "Bob");
  bob.client->JoinRoom("ward");
  ASSERT_TRUE(InRoom(bob));
  Settle();
  const auto& seenByBob = bob.client->room()->players;
  EXPECT_EQ(seenByBob.at(ann.actor()).userId, "1");
  EXPECT_EQ(seenByBob.at(ann.actor()).nickname, "Ann");
  const auto& seenByAnn = ann.client->room()->players;
  // Ann was in the room first and learns of Bob by a later event, hence the Settle above and this
  // check before at() is used.
  ASSERT_TRUE(seenByAnn.contains(bob.actor()));
  EXPECT_EQ(seenByAnn.at(bob.actor()).userId, "2");
  EXPECT_EQ(seenByAnn.at(bob.actor()).nickname, "Bob");
}

TEST_F(SignedJoins, AnAccountHasOneActorInARoomAndTakesItBackWhileItIsInactive) {
  Device& host = Account("1", "Ann");
  host.client->CreateRoom("ward", KeepsDroppedPlayers());
  ASSERT_TRUE(InRoom(host));
  Device& phone = Account("2", "Bob");
  phone.client->JoinRoom("ward");
  ASSERT_TRUE(InRoom(phone));
  // Kept now, since the phone is disconnected before the number is compared.
  const int actor = phone.actor();
  Device& tablet = Account("2", "Bob");
  tablet.client->JoinRoom("ward");
  Settle();
  EXPECT_TRUE(tablet.recorder.Has("join failed 8: this account already plays in room ward on another device"))
      << ::testing::PrintToString(tablet.recorder.lines);
  phone.client->Disconnect();
  // The tablet may take the actor over once the service has marked it inactive. Joining without
  // this wait could meet the same refusal as before.
  ASSERT_TRUE(RunUntil([&] { return host.client->room()->players.at(actor).inactive; }));
  tablet.client->JoinRoom("ward");
  ASSERT_TRUE(InRoom(tablet));
  EXPECT_EQ(tablet.actor(), actor);
  // Still two players: the tablet took over the old entry instead of adding a third.
  EXPECT_EQ(host.client->room()->players.size(), 2u);
}

// Built on RealtimeTest itself, so the SetUp above does not run and no ticket key is set. The
// nickname is taken as given, and the user id stays empty because no ticket vouches for one.
TEST_F(RealtimeTest, WithoutATicketKeyAJoinGoesByTheNicknameItGives) {
  Device& ann = AddDevice();
  ann.client->SetIdentity("", "Ann");
  ann.client->Connect();
  ASSERT_TRUE(RunUntil([&] { return ann.client->connected(); }));
  ann.client->CreateRoom("ward", {});
  ASSERT_TRUE(RunUntil([&] { return ann.client->room() != nullptr; }));
  Device& bob = AddMember("ward");
  Settle();
  EXPECT_EQ(bob.client->room()->players.at(ann.actor()).nickname, "Ann");
  EXPECT_EQ(bob.client->room()->players.at(ann.actor()).userId, "");
}

TEST(TicketKeyFile, AnUnusableKeyFileStopsTheStart) {
  // The time in the name keeps runs started in different seconds from sharing a file.
  const auto file = std::filesystem::temp_directory_path() / ("ww-ticket-key-" + std::to_string(Now()));
  std::ofstream(file) << "not hex";
  ServerSettings settings;
  settings.port = 0;
  settings.ticketSecretFile = file.string();
  // Declared before the server, whose log callback holds a reference to it, so that it is
  // destroyed after the server.
  std::vector<std::string> lines;
  RealtimeServer server(settings, [&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_FALSE(server.Start());
  // Removed before the assertions, since a fatal one would return and leave the file behind.
  std::filesystem::remove(file);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("must hold 64 hex digits"), std::string::npos) << lines.back();
}

}  // namespace
}  // namespace ww::realtime::testing
