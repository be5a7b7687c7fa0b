// The realtime wire format: every message survives a round trip with its fields, several share a
// frame, and malformed frames are refused whole without throwing.
#include "platform/services/realtime/wire.h"

#include <gtest/gtest.h>

#include <limits>
#include <msgpack.hpp>

namespace ww::services::wire {
namespace {

// Encodes and decodes realtime messages in both directions and compares the results as frames, as
// fields and against frames packed by hand. EveryClientMessage and EveryServerMessage supply one
// sample of each kind they list, and several tests pick a sample by its position. Round trips show
// that the two halves agree with each other, while the hand-packed frames pin the type and error
// numbers and build input the encoder would not produce. SomeSettings is shared by the samples and
// by the check of a decoded room.
RoomSettings SomeSettings() {
  RoomSettings settings;
  settings.maxPlayers = 12;
  settings.playerTtlMs = RoomSettings::kForever;
  settings.isOpen = false;
  settings.isPrivate = true;
  settings.lobbyKeys = {"rn", "mt"};
  return settings;
}

// The order matters: other tests take positions 6, 7, 8 and 12 from this list, so add new samples
// at the end. In the frames below, a client type number is the position here plus one: SendCall is
// at 7 and is sent as 8.
std::vector<ClientMessage> EveryClientMessage() {
  RoomOptions options{SomeSettings(), "secret", {{"rn", std::string("Ward")}, {"mt", std::int32_t{2}}}};
  // Only three fields are set. The empty password is a value to send, unlike maxPlayers and
  // isOpen, which stay absent and must still be absent after decoding.
  RoomSettingsUpdate update;
  update.playerTtlMs = 5000;
  update.password = "";
  update.lobbyKeys = std::vector<std::string>{"rn"};
  return {Hello{kProtocolVersion, "wordward", "1.0"},
          JoinLobby{},
          CreateRoom{"Ward", options, "1.QW5u.99.tag", "Ann"},
          JoinRoom{"Ward", "secret", "token", "1.QW5u.99.tag", "Ann"},
          LeaveRoom{},
          SetProperties{{{"seats", std::string("1,2")}}, {{"seats", std::string("0,1,2")}, {"gone", {}}}},
          UpdateSettings{update},
          SendCall{1001, "DragPlayer", CallTarget::kOthers, {std::int32_t{1001}, Vec3{1.5f, -2, 0.25f}}},
          RaiseEvent{1, {std::int32_t{3}, std::string("ANA"), true, 0.5f}, true},
          Ping{std::numeric_limits<std::uint32_t>::max()},
          OpenChannel{"17.c2VjcmV0"},
          Publish{"h\xc3\xa9llo"},
          SendVoice{Bytes{std::string("\x78\x00\xff", 3)}}};
}

// Positions 4 and 19 are used by other tests, so the order has to stay. The type numbers packed
// below are the position plus 64: JoinFailed is at 5 and is sent as 69, Pong at 15 as 79.
std::vector<ServerMessage> EveryServerMessage() {
  RoomInfo listed{"Ward", false, {{"rn", std::string("Ward")}}, 3, 16, true, true, true};
  RoomInfo removed{"Gone", true, {}, 0, 0, false, false, false};
  RoomJoined joined{true,
                    "Ward",
                    2,
                    1,
                    {{1, false, "7", "Ann"}, {2, false, "", "Bob"}, {3, true, "9", "Cili"}},
                    {{"seats", std::string("4")}},
                    SomeSettings(),
                    "token",
                    "17.chat"};
  return {Welcome{},
          Error{ErrorCode::kRateLimited, "slow down"},
          LobbyJoined{},
          RoomList{{listed, removed}},
          joined,
          JoinFailed{ErrorCode::kWrongPassword, "wrong password"},
          LeftRoom{},
          PlayerEntered{4, "7", "Ann"},
          PlayerLeft{4, true},
          MasterSwitched{2},
          PropertiesChanged{3, {{"seats", std::string("5,6")}}},
          PropertiesRefused{{{"seats", std::string("6")}}},
          SettingsChanged{SomeSettings()},
          CallDelivered{2, 7, "NextDay", {}},
          EventDelivered{3, 255, {std::int32_t{-7}, std::monostate{}}},
          Pong{9},
          Redirect{"ws://10.0.0.2:8490/"},
          ChannelOpened{"Ward", 2, "Bob"},
          ChatDelivered{2, "Bob", "hello"},
          VoiceDelivered{3, Bytes{std::string("\x00\x01", 2)}}};
}

TEST(WireTest, EveryMessageSurvivesARoundTrip) {
  for (const ClientMessage& message : EveryClientMessage()) {
    const std::string frame = EncodeFrame(message);
    const auto decoded = DecodeClientFrame(frame);
    // Stops here on a refused frame, since the lines below read messages[0], which would not
    // exist.
    ASSERT_TRUE(decoded.ok()) << "client type index " << message.index() << ": " << decoded.error;
    ASSERT_EQ(decoded.messages.size(), 1u);
    EXPECT_EQ(decoded.messages[0].index(), message.index());
    // Encoding the decoded message again must give the same bytes, so a field dropped or changed
    // while decoding shows up without comparing each field by hand. An error made alike in both
    // directions would pass, which is why other tests check values and fixed frames.
    EXPECT_EQ(EncodeFrame(decoded.messages[0]), frame);
  }
  for (const ServerMessage& message : EveryServerMessage()) {
    const std::string frame = EncodeFrame(message);
    const auto decoded = DecodeServerFrame(frame);
    ASSERT_TRUE(decoded.ok()) << "server type index " << message.index() << ": " << decoded.error;
    ASSERT_EQ(decoded.messages.size(), 1u);
    EXPECT_EQ(decoded.messages[0].index(), message.index());
    EXPECT_EQ(EncodeFrame(decoded.messages[0]), frame);
  }
}

TEST(WireTest, FieldsKeepTheirValuesAndTypes) {
  const auto call =
      DecodeClientFrame(EncodeFrame(ClientMessage(std::get<SendCall>(EveryClientMessage()[7]))));
  ASSERT_TRUE(call.ok());
  // Refers into call, which therefore has to be a named variable that outlives the checks.
  const auto& sent = std::get<SendCall>(call.messages[0]);
  EXPECT_EQ(sent.viewId, 1001);
  EXPECT_EQ(sent.method, "DragPlayer");
  EXPECT_EQ(sent.target, CallTarget::kOthers);
  ASSERT_EQ(sent.args.size(), 2u);
  EXPECT_EQ(std::get<std::int32_t>(sent.args[0]), 1001);
  EXPECT_EQ(std::get<Vec3>(sent.args[1]), (Vec3{1.5f, -2, 0.25f}));

  const auto event = DecodeClientFrame(EncodeFrame(EveryClientMessage()[8]));
  ASSERT_TRUE(event.ok());
  const Values& payload = std::get<RaiseEvent>(event.messages[0]).payload;
  // Values keeps the type of each item, so the comparison fails if an item comes back as another
  // type, even with an equal number.
  EXPECT_EQ(payload, (Values{std::int32_t{3}, std::string("ANA"), true, 0.5f}));

  // A float that holds a whole number stays a float, and an int an int.
  const auto whole = DecodeServerFrame(
      EncodeFrame(ServerMessage(CallDelivered{1, 1, "TimerActive", {3.0f, 0.0f, -2.0f, std::int32_t{3}}})));
  ASSERT_TRUE(whole.ok()) << whole.error;
  // 3.0f and the integer 3 must both return as sent; an encoder that shortened whole floats to
  // integers would fail here.
  EXPECT_EQ(std::get<CallDelivered>(whole.messages[0]).args, (Values{3.0f, 0.0f, -2.0f, std::int32_t{3}}));

  const auto joined = DecodeServerFrame(EncodeFrame(EveryServerMessage()[4]));
  ASSERT_TRUE(joined.ok());
  const auto& room = std::get<RoomJoined>(joined.messages[0]);
  EXPECT_TRUE(room.created);
  EXPECT_EQ(room.actor, 2);
  EXPECT_EQ(room.players, (std::vector<PlayerState>{
                              {1, false, "7", "Ann"}, {2, false, "", "Bob"}, {3, true, "9", "Cili"}}));
  EXPECT_EQ(room.settings, SomeSettings());
  EXPECT_EQ(room.rejoinToken, "token");
  EXPECT_EQ(room.chatToken, "17.chat");

  const auto update = DecodeClientFrame(EncodeFrame(EveryClientMessage()[6]));
  ASSERT_TRUE(update.ok());
  const RoomSettingsUpdate& changed = std::get<UpdateSettings>(update.messages[0]).update;
  EXPECT_EQ(changed.playerTtlMs, 5000);
  EXPECT_EQ(changed.password, "");
  // A field that was not set must come back without a value, not as a default, or an update would
  // overwrite settings nobody meant to change.
  EXPECT_FALSE(changed.maxPlayers.has_value());
  EXPECT_FALSE(changed.isOpen.has_value());
}

TEST(WireTest, AFrameCarriesSeveralMessagesInOrder) {
  // Encode appends to the text it is given, so messages stand one after another with no outer
  // array or count around them.
  std::string frame;
  Encode(ServerMessage(PlayerEntered{5, "", ""}), frame);
  Encode(ServerMessage(CallDelivered{5, 1, "A", {}}), frame);
  Encode(ServerMessage(CallDelivered{5, 1, "B", {}}), frame);
  const auto decoded = DecodeServerFrame(frame);
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  ASSERT_EQ(decoded.messages.size(), 3u);
  EXPECT_EQ(std::get<CallDelivered>(decoded.messages[1]).method, "A");
  EXPECT_EQ(std::get<CallDelivered>(decoded.messages[2]).method, "B");
}

// Raw msgpack for the frames that no encoder of ours would make.
template <class... Items>
std::string Pack(const Items&... items) {
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> packer(buffer);
  // A message is one array with its type number first and its fields after it, so the header
  // counts the type as well: Pack(79, 9) is an array of two and decodes as Pong{9}.
  packer.pack_array(sizeof...(Items));
  (packer.pack(items), ...);
  // Copies by size, because packed data may contain zero bytes.
  return std::string(buffer.data(), buffer.size());
}

// Voice packets are bytes, a zero among them, and stay bytes: a text in their place is refused.
TEST(WireTest, VoicePacketsAreBytes) {
  const auto voice = DecodeServerFrame(EncodeFrame(EveryServerMessage()[19]));
  ASSERT_TRUE(voice.ok()) << voice.error;
  EXPECT_EQ(std::get<VoiceDelivered>(voice.messages[0]).packet.data, std::string("\x00\x01", 2));
  EXPECT_TRUE(DecodeClientFrame(EncodeFrame(EveryClientMessage()[12])).ok());
  // 13 is the type number of SendVoice and the byte is the same as in a real packet; only its
  // msgpack type, text instead of binary, makes the frame wrong.
  EXPECT_FALSE(DecodeClientFrame(Pack(13, "\x78")).ok());
}

// The numbers are written out here because a round trip would still pass if the encoder and
// decoder were renumbered together, while peers built earlier would no longer understand the
// frames.
TEST(WireTest, MessagesKeepTheirTypeNumbersAsNewOnesAreAdded) {
  const struct {
    ServerMessage message;
    std::string frame;
  } cases[] = {
      {Welcome{}, Pack(64)},
      {Pong{9}, Pack(79, 9)},
      {Redirect{"ws://b:1/"}, Pack(80, "ws://b:1/")},
      {ChannelOpened{"Ward", 2, "Bob"}, Pack(81, "Ward", 2, "Bob")},
      {ChatDelivered{2, "Bob", "hi"}, Pack(82, 2, "Bob", "hi")},
  };
  for (const auto& c : cases) {
    const auto decoded = DecodeServerFrame(c.frame);
    ASSERT_TRUE(decoded.ok()) << c.message.index() << ": " << decoded.error;
    // Compares the kind of message only; the field values are covered by the other tests.
    EXPECT_EQ(decoded.messages.at(0).index(), c.message.index());
  }
}

TEST(WireTest, ErrorCodesKeepTheirNumbers) {
  const struct {
    ErrorCode code;
    int number;
  } cases[] = {
      {ErrorCode::kMalformed, 1},
      {ErrorCode::kShuttingDown, 11},
      {ErrorCode::kRoomNotFound, 20},
      {ErrorCode::kWrongPassword, 23},
      {ErrorCode::kRedirectRefused, 27},
      {ErrorCode::kNotSignedIn, 28},
      {ErrorCode::kTooManyWrongPasswords, 29},
  };
  for (const auto& c : cases) {
    // JoinFailed, type 69, serves as the carrier for each code. The number is checked in both
    // directions: decoded into the code here, and encoded back to the same bytes below.
    const auto decoded = DecodeServerFrame(Pack(69, c.number, "why"));
    ASSERT_TRUE(decoded.ok()) << c.number << ": " << decoded.error;
    EXPECT_EQ(std::get<JoinFailed>(decoded.messages.at(0)).code, c.code);
    EXPECT_EQ(EncodeFrame(ServerMessage(JoinFailed{c.code, "why"})), Pack(69, c.number, "why"));
  }
}

TEST(WireTest, MalformedFramesAreRefusedWhole) {
  // A well-formed frame that some rows cut short or extend, so the good part alone is no reason
  // for refusal.
  const std::string ping = EncodeFrame(ClientMessage(Ping{1}));
  // One-element arrays nested in each other around a single number: valid msgpack, refused only
  // for its depth.
  std::string deep = "\x91\x91\x91\x91\x91\x91\x91\x91\x91\x91\x91\x91\x01";
  // Most rows break one rule in an otherwise plausible frame. Type 10 is Ping with a single
  // unsigned field, so no field, two fields, a text and -1 are all refused. The event code 256 is
  // one more than a byte holds. The huge array announces 4,294,967,295 items and brings one byte,
  // so the count must not be trusted for reserving memory. The last row puts an extension of one
  // data byte where a vector of three floats belongs; its length of 10 is given because it
  // contains zero bytes.
  const struct {
    const char* what;
    std::string frame;
  } cases[] = {
      {"empty", ""},
      {"not msgpack", "\xc1"},
      {"a truncated message", ping.substr(0, ping.size() - 1)},
      {"garbage after a good message", ping + "\xc1"},
      {"a good message then a bad one", ping + Pack(99)},
      {"a bare number", "\x05"},
      {"an empty array", "\x90"},
      {"an unknown type", Pack(200)},
      {"a server type sent by a client", EncodeFrame(ServerMessage(Pong{1}))},
      {"a missing field", Pack(10)},
      {"an extra field", Pack(10, 1, 2)},
      {"a field of the wrong type", Pack(10, "one")},
      {"a negative sequence", Pack(10, -1)},
      {"an id beyond 32 bits", Pack(8, std::int64_t{1} << 40, "M", 0, std::vector<int>{})},
      {"a call target out of range", Pack(8, 1, "M", 4, std::vector<int>{})},
      {"an event code beyond a byte", Pack(9, 256, std::vector<int>{}, true)},
      {"an argument of a map", Pack(8, 1, "M", 0, std::vector<std::map<int, int>>{{{1, 2}}})},
      {"an array claiming four billion items", std::string("\xdd\xff\xff\xff\xff\x0a", 6)},
      {"nesting deeper than any message", deep},
      {"a double, which no encoder of ours writes", Pack(8, 1, "M", 0, std::vector<double>{0.5})},
      {"a vector of the wrong size", std::string("\x95\x08\x01\xa1M\x00\x91\xd4\x01\x00", 10)},
  };
  for (const auto& c : cases) {
    const auto decoded = DecodeClientFrame(c.frame);
    EXPECT_FALSE(decoded.ok()) << c.what;
    // Holds even where the frame starts with a good Ping: the messages before the bad part are
    // dropped too, so a caller never acts on half a frame.
    EXPECT_TRUE(decoded.messages.empty()) << c.what;
  }
}

TEST(WireTest, DuplicatePropertyKeysAreMalformed) {
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> packer(buffer);
  // Packed by hand because a std::map given to Pack could not hold the same key twice. The frame
  // is SetProperties, type 6, with its two maps, the second one empty.
  packer.pack_array(3);
  packer.pack(6);
  packer.pack_map(2);
  packer.pack("seats").pack("1");
  packer.pack("seats").pack("2");
  packer.pack_map(0);
  // Keeping the first or the last value would let two readers of one frame disagree on whether
  // seats is 1 or 2, so the frame is refused.
  EXPECT_FALSE(DecodeClientFrame(std::string(buffer.data(), buffer.size())).ok());
}

}  // namespace
}  // namespace ww::services::wire
