// Rooms on the real service: actor numbers, the master client, free seats taken at the same
// moment, dropped players and their time-to-live, passwords, settings and joining by name.
#include <gtest/gtest.h>

#include <map>

#include "servers/realtime/fixture.h"

namespace ww::realtime::testing {
namespace {

using namespace services;
using Clock = std::chrono::steady_clock;

// The time-to-live is in milliseconds of room time, which a server with a raised timeScale runs
// through faster. Everything not set here keeps the default of RoomOptions.
RoomOptions Options(int ttl = 5000, std::string password = {}) {
  RoomOptions options;
  options.settings.playerTtlMs = ttl;
  options.password = std::move(password);
  return options;
}

class RoomTest : public RealtimeTest {};

TEST_F(RoomTest, ActorNumbersCountUpAndAreNeverReused) {
  Device& a = AddMember("ward");
  Device& b = AddMember("ward");
  EXPECT_EQ(a.actor(), 1);
  EXPECT_EQ(b.actor(), 2);
  // Actor 2 is gone before the third device joins, so a service that filled gaps would hand out 2
  // again instead of 3.
  b.client->LeaveRoom();
  Device& c = AddMember("ward");
  EXPECT_EQ(c.actor(), 3);
  // The first device learns of both changes through its own events, which may arrive after c is
  // already in the room.
  ASSERT_TRUE(RunUntil([&] { return a.recorder.Has("left 2 gone") && a.recorder.Has("entered 3"); }));
  EXPECT_EQ(a.client->room()->players.size(), 2u);
  EXPECT_TRUE(c.recorder.Has("joined"));
  EXPECT_FALSE(c.recorder.Has("created")) << "joining an existing room by its name is no creation";
  EXPECT_TRUE(a.recorder.Has("created"));
}

TEST_F(RoomTest, WhenTheMasterGoesTheLowestActiveActorIsMasterForAll) {
  for (const bool leaves : {true, false}) {
    SCOPED_TRACE(leaves ? "master leaves" : "master drops");
    // A fresh server for each round starts the actor numbers at 1 again, which "master 2" below
    // depends on.
    Restart([](ServerSettings&) {});
    Device& a = AddMember("ward");
    Device& b = AddMember("ward");
    Device& c = AddMember("ward");
    EXPECT_TRUE(a.client->room()->IsMaster());
    EXPECT_EQ(c.client->room()->master, a.actor());
    // A player that drops may stay in the room as inactive, with the lowest number still its own,
    // so the choice has to pass over inactive players.
    leaves ? a.client->LeaveRoom() : a.client->Disconnect();
    ASSERT_TRUE(RunUntil([&] { return b.recorder.Has("master 2") && c.recorder.Has("master 2"); }));
    EXPECT_TRUE(b.client->room()->IsMaster());
    EXPECT_FALSE(c.client->room()->IsMaster());
    EXPECT_EQ(c.client->room()->master, b.actor());
    // The change must be told once, not repeated for a later event of the same departure.
    EXPECT_EQ(c.recorder.Count("master 2"), 1u);
  }
}

// Takes the first free seat of "seats" with an update that expects the list it read, and reads
// again and retries whenever the service refuses because another device was faster.
class SeatTaker final : public RealtimeListener {
 public:
  // The listener is registered by reference for as long as this object lives, so the Realtime has
  // to outlive it.
  explicit SeatTaker(Realtime& realtime) : realtime_(realtime) { realtime_.AddListener(*this); }
  ~SeatTaker() override { realtime_.RemoveListener(*this); }

  // Splits the list at its first comma: "0,1,2" gives wanted_ "0" and rest_ "1,2". Without a comma
  // the whole text is the seat and the rest is empty. The list must hold a seat, since an empty
  // wanted_ would look like no seat taken. The second argument makes the update conditional on the
  // list still being the one read here.
  void TakeSeat() {
    const std::string seats = std::get<std::string>(realtime_.room()->properties.at("seats"));
    const auto comma = seats.find(',');
    wanted_ = seats.substr(0, comma);
    rest_ = comma == std::string::npos ? "" : seats.substr(comma + 1);
    realtime_.SetRoomProperties({{"seats", rest_}}, {{"seats", seats}});
  }
  // The retry reads the device's copy of the room afresh. If that copy is still behind the
  // service, the expectation fails again and leads back here.
  void OnRoomPropertiesRefused(const Properties&) override {
    ++retries;
    TakeSeat();
  }
  // A seat counts only when the service sends the change back under this device's own actor
  // number, with the list this device asked for. The sender is tested first, so at() is not
  // reached for changes by others, which might lack the key.
  void OnRoomPropertiesChanged(const Properties& changed, int sender) override {
    if (sender == realtime_.room()->localActor && changed.at("seats") == Value(rest_)) seat = wanted_;
  }

  // Empty until the service has confirmed a seat; the test waits on that.
  std::string seat;
  int retries = 0;

 private:
  Realtime& realtime_;
  std::string wanted_;
  std::string rest_;
};

TEST_F(RoomTest, DevicesTakingASeatFromTheSameFreeListNeverGetTheSameSeat) {
  RoomOptions options = Options();
  options.properties["seats"] = std::string("0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15");
  AddMember("ward", options);
  // With the creator this makes five devices for sixteen seats, so the list cannot run out.
  for (int i = 0; i < 4; ++i) AddMember("ward");
  std::vector<std::unique_ptr<SeatTaker>> takers;
  for (auto& device : devices_) takers.push_back(std::make_unique<SeatTaker>(*device->client));
  // Every device reads the same list before any update reaches the service.
  for (auto& taker : takers) taker->TakeSeat();
  // Each taker retries from its own callbacks, so running the loop is all it takes for the refused
  // ones to finish.
  ASSERT_TRUE(RunUntil([&] {
    return std::all_of(takers.begin(), takers.end(), [](const auto& t) { return !t->seat.empty(); });
  }));
  // Which device gets which seat depends on timing, but each success takes the head of the list,
  // so together they must hold 0 to 4. Two devices with the same seat would leave the set one
  // short.
  std::set<std::string> seats;
  int retries = 0;
  for (const auto& taker : takers) {
    seats.insert(taker->seat);
    retries += taker->retries;
  }
  EXPECT_EQ(seats, (std::set<std::string>{"0", "1", "2", "3", "4"}));
  // All five first updates expect the same list, so at most one can be accepted as sent and the
  // others have to retry.
  EXPECT_GT(retries, 0) << "the devices never collided, so the test proved nothing";
  for (auto& device : devices_)
    EXPECT_EQ(device->client->room()->properties.at("seats"),
              Value(std::string("5,6,7,8,9,10,11,12,13,14,15")));
}

TEST_F(RoomTest, ADroppedPlayerIsKept5000MsBeforeTheStartAndForEverAfter) {
  Restart([](ServerSettings& s) { s.timeScale = 10; });  // 5000 ms of room time pass in 500 ms
  Device& a = AddMember("ward", Options(5000));
  Device& b = AddMember("ward");
  Device& c = AddMember("ward");
  // The number is kept in a local because it is needed while b is out of the room.
  const int bActor = b.actor();

  b.client->Disconnect();
  ASSERT_TRUE(RunUntil([&] { return a.recorder.Has("left 2 inactive"); }));
  // An inactive player stays in the list of the others, marked as such, until its time-to-live has
  // passed.
  EXPECT_TRUE(a.client->room()->players.at(bActor).inactive);
  b.client->Connect();
  ASSERT_TRUE(RunUntil([&] { return b.client->connected(); }));
  ASSERT_TRUE(b.client->RejoinRoom());
  ASSERT_TRUE(RunUntil([&] { return b.client->room() != nullptr; }));
  EXPECT_EQ(b.actor(), bActor) << "a rejoin within the time-to-live keeps the actor number";
  // The first "entered 2" is from the original join, the second from the rejoin. Waiting for it
  // makes sure that the next drop starts from an active player.
  ASSERT_TRUE(RunUntil([&] { return a.recorder.Count("entered 2") == 2; }));

  // The clock is read before the drop, so the measured span can only be longer than the real one,
  // and at least 5000 / 10 = 500 ms must have passed.
  const auto dropped = Clock::now();
  b.client->Disconnect();
  ASSERT_TRUE(RunUntil([&] { return a.recorder.Has("left 2 gone"); }));
  EXPECT_GE(Clock::now() - dropped, std::chrono::milliseconds(500));
  EXPECT_FALSE(a.client->room()->players.contains(bActor));
  b.client->Connect();
  ASSERT_TRUE(RunUntil([&] { return b.client->connected(); }));
  b.client->RejoinRoom();
  // Once the player is gone its token matches nobody in the room, so the rejoin fails instead of
  // joining it as a new actor.
  ASSERT_TRUE(
      RunUntil([&] { return b.recorder.Has("join failed 24: room ward holds no player for that token"); }));

  // The start of the game: the master keeps players without limit.
  RoomSettingsUpdate update;
  update.playerTtlMs = RoomSettings::kForever;
  ASSERT_TRUE(a.client->UpdateRoomSettings(update));
  // The wait is on c's copy, which shows that the service has applied the new limit before c drops
  // under it.
  ASSERT_TRUE(RunUntil([&] { return c.client->room()->settings.playerTtlMs == RoomSettings::kForever; }));
  const int cActor = c.actor();
  c.client->Disconnect();
  ASSERT_TRUE(RunUntil([&] { return a.recorder.Has("left 3 inactive"); }));
  // This waits for something that must not happen, so it always takes the full 1.5 s, which are
  // 15,000 ms of room time at this scale.
  EXPECT_FALSE(RunUntil([&] { return a.recorder.Has("left 3 gone"); }, 1.5))
      << "three times the old time-to-live";
  c.client->Connect();
  ASSERT_TRUE(RunUntil([&] { return c.client->connected(); }));
  c.client->RejoinRoom();
  ASSERT_TRUE(RunUntil([&] { return c.client->room() != nullptr; }));
  EXPECT_EQ(c.actor(), cActor);
}

TEST_F(RoomTest, APrivateRoomChecksItsPasswordAndNeverListsIt) {
  // Wrong passwords are answered late; twenty times sooner here.
  Restart([](ServerSettings& s) { s.timeScale = 20; });
  // The watcher is in the lobby before the room exists, so its recorder holds the room's changes
  // from the first one on.
  Device& watcher = AddDevice();
  watcher.client->Connect();
  ASSERT_TRUE(RunUntil([&] { return watcher.client->connected(); }));
  watcher.client->JoinLobby();
  Device& master = AddMember("ward", Options(5000, "open sesame"));
  ASSERT_TRUE(RunUntil([&] { return watcher.client->rooms().contains("ward"); }));
  EXPECT_TRUE(watcher.client->rooms().at("ward").isPrivate);
  // Looks at the properties in each change the lobby was sent, not just at the latest state, since
  // a password shown once would already be out.
  for (const RoomInfo& change : watcher.recorder.roomChanges) {
    for (const auto& [key, value] : change.properties) EXPECT_NE(value, Value(std::string("open sesame")));
  }

  Device& guest = AddDevice();
  guest.client->Connect();
  ASSERT_TRUE(RunUntil([&] { return guest.client->connected(); }));
  // An empty password, one a letter short and one with a trailing space all fail, so the match is
  // exact, with no prefix and no trimming. The right one comes last, on the same connection, to
  // show that earlier failures do not bar it.
  const struct {
    const char* password;
    bool joins;
  } attempts[] = {{"", false}, {"open sesam", false}, {"open sesame ", false}, {"open sesame", true}};
  for (const auto& attempt : attempts) {
    SCOPED_TRACE(attempt.password);
    // Emptying the record first makes front() the answer to this attempt and not a line from
    // connecting or from the attempt before.
    guest.recorder.lines.clear();
    guest.client->JoinRoom("ward", attempt.password);
    ASSERT_TRUE(RunUntil([&] { return !guest.recorder.lines.empty(); }));
    if (attempt.joins) {
      EXPECT_EQ(guest.recorder.lines.front(), "joined");
    } else {
      EXPECT_EQ(guest.recorder.lines.front(), "join failed 23: wrong password for room ward");
    }
  }

  // Only the password is set in the update; the fields left unset keep their values in the room.
  RoomSettingsUpdate update;
  update.password = "new";
  ASSERT_TRUE(master.client->UpdateRoomSettings(update));
  Device& late = AddDevice();
  late.client->Connect();
  ASSERT_TRUE(RunUntil([&] { return late.client->connected(); }));
  late.client->JoinRoom("ward", "open sesame");
  ASSERT_TRUE(RunUntil([&] { return late.recorder.Has("join failed 23: wrong password for room ward"); }));
  late.client->JoinRoom("ward", "new");
  ASSERT_TRUE(RunUntil([&] { return late.client->room() != nullptr; }));
}

// Password guessing from one connection: ten wrong ones, each answered later, then every password
// of the connection is refused for a minute (a second here, at sixty times real time).
TEST_F(RoomTest, AConnectionThatGaveTenWrongPasswordsHasItsPasswordsRefusedForAMinute) {
  // At this scale the answer delays shrink as well: 0.25 + 0.5 + 1 + 2 + 6 × 4 = 27.75 s for ten
  // wrong passwords become about 0.46 s.
  Restart([](ServerSettings& s) { s.timeScale = 60; });
  AddMember("ward", Options(5000, "1234"));
  Device& guesser = AddDevice();
  guesser.client->Connect();
  ASSERT_TRUE(RunUntil([&] { return guesser.client->connected(); }));
  // The guesses "0" to "9" are all wrong. The tenth is still answered as a wrong password; the
  // refusal begins with the one after it.
  for (int guess = 0; guess < 10; ++guess) {
    guesser.recorder.lines.clear();
    guesser.client->JoinRoom("ward", std::to_string(guess));
    ASSERT_TRUE(RunUntil([&] { return !guesser.recorder.lines.empty(); }));
    EXPECT_EQ(guesser.recorder.lines.front(), "join failed 23: wrong password for room ward");
  }
  // The lockout starts when the tenth password is checked, but its answer is held back for 4 s /
  // 60, about 67 ms. So of the 1000 ms some 933 remain when this is read, and the check below asks
  // for 900.
  const auto locked = Clock::now();
  guesser.recorder.lines.clear();
  // The right password is refused too, with code 29 instead of 23, so the answer does not give
  // away that it was right.
  guesser.client->JoinRoom("ward", "1234");
  ASSERT_TRUE(RunUntil([&] { return !guesser.recorder.lines.empty(); }));
  EXPECT_EQ(guesser.recorder.lines.front(), "join failed 29: too many wrong passwords: try again later");
  // The condition itself sends the next attempt each time it is polled, until one gets in. Refused
  // attempts do not prolong the lockout, or this would never end.
  ASSERT_TRUE(RunUntil([&] {
    if (guesser.client->room()) return true;
    guesser.client->JoinRoom("ward", "1234");
    return false;
  }));
  EXPECT_GE(Clock::now() - locked, std::chrono::milliseconds(900));
  std::lock_guard lock(logMutex_);
  EXPECT_EQ(std::count_if(serverLog_.begin(), serverLog_.end(),
                          [](const std::string& line) {
                            // The line tells the unscaled 60 s although one second passes here,
                            // and the many refused attempts add no further lines.
                            return line ==
                                   "a connection from 127.0.0.1 gave 10 wrong passwords: its passwords are "
                                   "refused for 60 s";
                          }),
            1);
}

// Guessing from many connections at once: an address has ten wrong passwords a second, and every
// other password it sends meanwhile is refused unchecked, the right one too.
TEST_F(RoomTest, AnAddressHasAtMostTenWrongPasswordsASecondOverAllItsConnections) {
  AddMember("ward", Options(5000, "1234"));
  // Raw clients give one connection for each guess, so no connection comes near its own limit of
  // ten and only the limit of the address can act. The server runs at normal speed here, so the
  // seconds below are real ones.
  std::vector<std::unique_ptr<RawClient>> guessers;
  for (int i = 0; i < 12; ++i) {
    guessers.push_back(std::make_unique<RawClient>());
    ASSERT_TRUE(guessers.back()->Connect(server_->port()));
    guessers.back()->Hello();
  }
  // Read before the first guess goes out, so each span measured from here covers the whole wait of
  // the client.
  const auto sent = Clock::now();
  for (int i = 0; i < 11; ++i)
    guessers[i]->Send(services::wire::JoinRoom{"ward", std::to_string(i), "", "", ""});
  // The connections race each other, so which of the eleven is refused is open. Only the number of
  // answers with each code is fixed.
  std::map<ErrorCode, int> answers;
  for (int i = 0; i < 11; ++i) {
    const auto failed = guessers[i]->NextOf<services::wire::JoinFailed>();
    ASSERT_TRUE(failed) << i;
    ++answers[failed->code];
    if (failed->code == ErrorCode::kWrongPassword) {
      // The first wrong password of a connection is held back for 250 ms; 240 leaves a little room
      // for timing. The throttled one is left out, as it is not checked and so not subject to that
      // delay.
      EXPECT_GE(Clock::now() - sent, std::chrono::milliseconds(240)) << "a wrong password is answered late";
    }
  }
  EXPECT_EQ(answers, (std::map<ErrorCode, int>{{ErrorCode::kWrongPassword, 10},
                                               {ErrorCode::kTooManyWrongPasswords, 1}}));
  // This connection has given no wrong password and now sends the right one, so a refusal can only
  // come from the count of its address.
  RawClient& rightful = *guessers[11];
  rightful.Send(services::wire::JoinRoom{"ward", "1234", "", "", ""});
  const auto refused = rightful.NextOf<services::wire::JoinFailed>();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code, ErrorCode::kTooManyWrongPasswords);
  EXPECT_EQ(refused->message, "too many wrong passwords from this address: try again later");
  const auto deadline = sent + std::chrono::seconds(3);
  std::optional<services::wire::RoomJoined> joined;
  // Sends the password again in each round, with a short wait for the join, because the throttle
  // ends without telling the client. The deadline keeps a throttle that never ends from hanging
  // the test.
  while (!joined && Clock::now() < deadline) {
    rightful.Send(services::wire::JoinRoom{"ward", "1234", "", "", ""});
    joined = rightful.NextOf<services::wire::RoomJoined>(0.1);
  }
  EXPECT_TRUE(joined) << "the address may try again once its wrong passwords are a second old";
  // The wrong passwords were sent right after the clock was read and have to be a second old, so
  // joining much sooner would mean the throttle had let go early.
  EXPECT_GE(Clock::now() - sent, std::chrono::milliseconds(900));
  std::lock_guard lock(logMutex_);
  EXPECT_EQ(
      std::count_if(serverLog_.begin(), serverLog_.end(),
                    [](const std::string& line) {
                      return line.starts_with("wrong passwords from 127.0.0.1 come faster than 10 a second");
                    }),
      1);
}

TEST_F(RoomTest, JoinsThatCannotWorkFailWithACodeAndAMessage) {
  RoomOptions two = Options();
  // The creator and one more member fill both places, so the guest's first join finds the room
  // full.
  two.settings.maxPlayers = 2;
  Device& master = AddMember("small", two);
  AddMember("small");
  Device& guest = AddDevice();
  guest.client->Connect();
  ASSERT_TRUE(RunUntil([&] { return guest.client->connected(); }));
  // All four requests are sent without waiting in between, and the answers must come in the same
  // order. The wait is for five lines because one is already there before the first refusal, which
  // therefore stands at index 1.
  guest.client->JoinRoom("small");
  guest.client->JoinRoom("nowhere");
  guest.client->CreateRoom("", RoomOptions{});
  RoomOptions huge = Options();
  huge.settings.maxPlayers = 1000;
  guest.client->CreateRoom("huge", huge);
  ASSERT_TRUE(RunUntil([&] { return guest.recorder.lines.size() >= 5; }));
  EXPECT_EQ(guest.recorder.lines[1], "join failed 21: room small is full");
  EXPECT_EQ(guest.recorder.lines[2], "join failed 20: no room named nowhere");
  EXPECT_EQ(guest.recorder.lines[3], "join failed 9: a room name must be 1 to 64 bytes");
  EXPECT_EQ(guest.recorder.lines[4], "join failed 9: the maximum of players must be 1 to 64");

  // Raising the maximum to 3 makes room for the guest, so the next refusal can only be due to the
  // room being closed.
  RoomSettingsUpdate close;
  close.isOpen = false;
  close.maxPlayers = 3;
  ASSERT_TRUE(master.client->UpdateRoomSettings(close));
  // Both fields travel in one update, so seeing the new maximum means that the room is closed as
  // well.
  ASSERT_TRUE(RunUntil([&] { return master.client->room()->settings.maxPlayers == 3; }));
  guest.client->JoinRoom("small");
  ASSERT_TRUE(RunUntil([&] { return guest.recorder.Has("join failed 22: room small is closed"); }));
}

// Every lobby member is shown the name as it is, so it must be text a screen can show.
TEST_F(RoomTest, ARoomNameIsTextWithoutControlCharacters) {
  Device& guest = AddDevice();
  guest.client->Connect();
  ASSERT_TRUE(RunUntil([&] { return guest.client->connected(); }));
  const std::string refused = "join failed 9: a room name must be UTF-8 text without control characters";
  // The limit counts bytes, not characters: the emoji alone takes four. C3 opens a two-byte
  // sequence that 28 cannot continue, while C2 9B is valid UTF-8 for a control character. The name
  // with a NUL gives its size, or it would end there, and the last literal is in two parts because
  // the hex escape would otherwise swallow the 2.
  const struct {
    const char* what;
    std::string name;
    std::string answer;
  } cases[] = {
      {"letters of any script and an emoji", "Zöld szoba \xF0\x9F\x90\xB8", "created"},
      {"64 bytes", std::string(64, 'n'), "created"},
      {"65 bytes", std::string(65, 'n'), "join failed 9: a room name must be 1 to 64 bytes"},
      {"not UTF-8", "bad\xC3\x28", refused},
      {"a NUL", std::string("nul\0x", 5), refused},
      {"an escape sequence", "\x1B[2J\x1B[31mred", refused},
      {"a line feed", "two\nlines", refused},
      {"a DEL", "del\x7F", refused},
      {"a C1 control",
       "csi\xC2\x9B"
       "2J",
       refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    guest.recorder.lines.clear();
    guest.client->CreateRoom(c.name, Options());
    ASSERT_TRUE(RunUntil([&] { return !guest.recorder.lines.empty(); }));
    EXPECT_EQ(guest.recorder.lines.front(), c.answer);
    // After "created" the guest is in that room and has to be out again before the next case; a
    // refused name leaves it outside already.
    if (!guest.client->room()) continue;
    guest.client->LeaveRoom();
    ASSERT_TRUE(RunUntil([&] { return guest.client->room() == nullptr; }));
  }
}

TEST_F(RoomTest, OnlyTheMasterChangesSettingsAndEveryMemberReadsThem) {
  Device& master = AddMember("ward", Options(5000));
  Device& other = AddMember("ward");
  EXPECT_EQ(other.client->room()->settings.playerTtlMs, 5000);
  // The options set no maximum, so 16 is the default, and a member that only joined reads it like
  // the creator.
  EXPECT_EQ(other.client->room()->settings.maxPlayers, 16);

  // With only the maximum set, the line awaited below still shows the time-to-live of 5000, so
  // unset fields are not reset.
  RoomSettingsUpdate update;
  update.maxPlayers = 8;
  EXPECT_FALSE(other.client->UpdateRoomSettings(update)) << "refused on the device already";
  ASSERT_TRUE(master.client->UpdateRoomSettings(update));
  ASSERT_TRUE(RunUntil([&] { return other.recorder.Has("settings max 8 ttl 5000 public"); }));
  EXPECT_TRUE(master.recorder.Has("settings max 8 ttl 5000 public"));
  EXPECT_EQ(other.client->room()->settings.maxPlayers, 8);
}

TEST_F(RoomTest, PropertiesReachEveryMemberAndNullRemovesAKey) {
  RoomOptions options = Options();
  // The values name their exact types because a Value also compares by the type it holds; an
  // integer of another width might not equal the one read back.
  options.properties = {{"rn", std::string("ward")}, {"mt", std::int32_t{2}}};
  Device& a = AddMember("ward", options);
  Device& b = AddMember("ward");
  // b joined after the properties were set, so it must have received them with the room and not as
  // a change.
  EXPECT_EQ(b.client->room()->properties.at("mt"), Value(std::int32_t{2}));
  // b is not the master: unlike settings, properties may be changed by an ordinary member. One
  // update changes "mt" and removes "rn".
  ASSERT_TRUE(b.client->SetRoomProperties({{"mt", std::int32_t{3}}, {"rn", std::monostate{}}}));
  ASSERT_TRUE(RunUntil([&] { return a.recorder.Has("properties from 2: mt=3,rn=null"); }));
  // The event still names the removed key, with null, but the copy of the room no longer holds it
  // at all.
  EXPECT_EQ(a.client->room()->properties, (Properties{{"mt", std::int32_t{3}}}));
  EXPECT_EQ(b.client->room()->properties, a.client->room()->properties);
}

TEST_F(RoomTest, ClientsOfAnotherVersionNeverMeet) {
  Device& one = AddMember("ward");
  // The argument gives this device another version than the default one of the first.
  Device& other = AddDevice("2");
  other.client->Connect();
  ASSERT_TRUE(RunUntil([&] { return other.client->connected(); }));
  other.client->JoinRoom("ward");
  // The answer is the same as for a room that does not exist, so the name is looked up only among
  // rooms of the client's own version.
  ASSERT_TRUE(RunUntil([&] { return other.recorder.Has("join failed 20: no room named ward"); }));
  EXPECT_EQ(one.client->room()->players.size(), 1u);
}

}  // namespace
}  // namespace ww::realtime::testing
