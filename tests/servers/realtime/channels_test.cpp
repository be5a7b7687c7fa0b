// The chat and voice channels of a room: opened only with a credential of that room's present
// member, chat to every member under the nickname the service stamped, voice to the others only,
// their limits, and a member who leaves cut off.
#include <gtest/gtest.h>

#include <ctime>

#include "fixture.h"
#include "servers/common/realtime_ticket.h"

namespace ww::realtime::testing {
namespace {

using services::ErrorCode;
namespace wire = services::wire;

// The service gets this key in its settings and Member signs tickets with the same one, so the
// service can accept them.
const server::Key kKey(server::kTicketKeyBytes, 5);

class ChannelsTest : public RealtimeTest {
 protected:
  // Calls Restart in place of the base SetUp, which would start a service without the key only for
  // it to be replaced.
  void SetUp() override {
    Restart([](ServerSettings& settings) { settings.ticketKey = kKey; });
  }
  // A signed-in member of the room whose join claimed another nickname than its account's.
  Device& Member(const std::string& room, const std::string& userId, const std::string& nickname,
                 services::RoomOptions options = {}) {
    Device& device = AddDevice();
    // The ticket is good for a minute from now, counted in seconds, which is ample for the connect
    // that follows.
    const auto expiry = static_cast<std::int64_t>(std::time(nullptr)) + 60;
    // The ticket carries the real nickname and "Mallory" is only the claim beside it, so a chat
    // line under "Mallory" would show that the service believed the client.
    device.client->SetIdentity(server::SignTicket(kKey, {userId, nickname, expiry}), "Mallory");
    device.client->Connect();
    EXPECT_TRUE(RunUntil([&] { return device.client->connected(); }));
    // CreateRoom also serves to join: a second Member of "ward" ends up in the room that the first
    // one made.
    device.client->CreateRoom(room, options);
    // Callers read room()->channels straight away, so the device must be in the room before it is
    // returned.
    EXPECT_TRUE(RunUntil([&] { return device.client->room() != nullptr; }));
    return device;
  }
  // Opens both channels with the device's credential.
  void OpenChannels(Device& device) {
    // The device must be in a room, since its credential is read from there. One credential opens
    // both channels.
    device.chat->Open(device.client->room()->channels);
    device.voice->Open(device.client->room()->channels);
    EXPECT_TRUE(RunUntil([&] { return device.chat->channel() && device.voice->channel(); }))
        << ::testing::PrintToString(device.heard.lines);
  }
  // A raw connection to the endpoint that opens it with that token; its first answer.
  std::optional<wire::ServerMessage> RawOpen(RawClient& raw, const std::string& path,
                                             const std::string& token) {
    // No Hello goes first: on the channel endpoints OpenChannel is the opening message, while
    // /rooms starts with RawClient::Hello.
    EXPECT_TRUE(raw.Connect(server_->port(), path));
    raw.Send(wire::OpenChannel{token});
    return raw.Next();
  }
  // Drops the reports about the channel itself and keeps the chat. A chat line starts with the
  // sender's actor number, as in "1 Ann: hello", so no message text can be mistaken for one of
  // these prefixes.
  static std::vector<std::string> Said(const Device& device) {
    std::vector<std::string> said;
    for (const std::string& line : device.heard.lines) {
      if (!line.starts_with("opened ") && !line.starts_with("closed: ") && !line.starts_with("error "))
        said.push_back(line);
    }
    return said;
  }
};

TEST_F(ChannelsTest, ChatReachesEveryMemberOfItsRoomOnlyUnderTheNicknameTheServiceStamped) {
  Device& ann = Member("ward", "1", "Ann");
  Device& bob = Member("ward", "2", "Bob");
  Device& cat = Member("yard", "3", "Cat");
  for (Device* device : {&ann, &bob, &cat}) OpenChannels(*device);
  EXPECT_EQ(ann.chat->channel()->name, "ward");
  EXPECT_EQ(ann.chat->channel()->nickname, "Ann") << "the ticket's nickname, not the one the join claimed";
  EXPECT_EQ(cat.voice->channel()->name, "yard");

  ASSERT_TRUE(ann.chat->Publish("hello"));
  // Ann's and Bob's messages travel on different connections; settling between them fixes the
  // order that both lists are compared with.
  Settle();
  // The bytes c3 a9 are one two-byte UTF-8 character, and the markup must come through as it was
  // typed.
  ASSERT_TRUE(bob.chat->Publish("h\xc3\xa9 <b>"));
  Settle();
  const std::vector<std::string> ward = {"1 Ann: hello", "2 Bob: h\xc3\xa9 <b>"};
  EXPECT_EQ(Said(ann), ward) << "the sender gets its own message back";
  EXPECT_EQ(Said(bob), ward);
  EXPECT_TRUE(Said(cat).empty()) << "another room hears nothing";
  EXPECT_EQ(cat.listened.packets.size(), 0u);
}

TEST_F(ChannelsTest, OnlyAPresentMembersCredentialOfThatRoomOpensItsChannel) {
  Device& ann = Member("ward", "1", "Ann");
  Device& cat = Member("yard", "3", "Cat");
  const std::string annToken = ann.client->room()->channels.token;
  const std::string catToken = cat.client->room()->channels.token;
  // A token is a serial, a dot and a secret. This part keeps the dot and the serial below leaves
  // it out, so joining the two gives a token of the right form.
  const std::string catSecret = catToken.substr(catToken.find('.'));
  const std::string annSerial = annToken.substr(0, annToken.find('.'));
  Device& bob = Member("ward", "2", "Bob");
  // Copied before Bob leaves, because the credential is reached through room(). The Settle after
  // LeaveRoom makes sure that the service has handled the leave before the token is tried.
  const std::string bobToken = bob.client->room()->channels.token;
  bob.client->LeaveRoom();
  Settle();
  const struct {
    const char* what;
    std::string token;
  } refused[] = {
      {"another room's secret under this room's serial", annSerial + catSecret},
      {"a member that has left", bobToken},
      {"no token", ""},
      {"a serial alone", annSerial + "."},
      {"no serial", annToken.substr(annToken.find('.'))},
  };
  for (const auto& c : refused) {
    for (const char* path : {"/chat", "/voice"}) {
      RawClient raw;
      const auto answer = RawOpen(raw, path, c.token);
      ASSERT_TRUE(answer) << c.what;
      // get_if gives null for another kind of message, so a wrong answer fails with the name of
      // the case instead of throwing.
      const auto* error = std::get_if<wire::Error>(&*answer);
      ASSERT_NE(error, nullptr) << c.what;
      EXPECT_EQ(error->code, ErrorCode::kChannelRefused) << c.what;
      // A refusal is an error message followed by a close with the policy code, so the client
      // learns the reason before the connection goes.
      EXPECT_EQ(raw.WaitForClose(), kClosePolicy) << c.what;
    }
  }
  // The counterpart to the refusals: the serial that failed with Cat's secret works with its own,
  // and the channel is opened for Ann's actor.
  RawClient good;
  const auto opened = RawOpen(good, "/chat", annToken);
  ASSERT_TRUE(opened && std::holds_alternative<wire::ChannelOpened>(*opened));
  EXPECT_EQ(std::get<wire::ChannelOpened>(*opened).actor, ann.actor());
}

TEST_F(ChannelsTest, ARoomOfTheSameNameMadeAgainTakesNoCredentialOfTheOneBefore) {
  Device& ann = Member("ward", "1", "Ann");
  const std::string before = ann.client->room()->channels.token;
  ann.client->LeaveRoom();
  ann.client->CreateRoom("ward", {});
  // Until the answers have been reported, room() can still be the old room under the same name, so
  // the wait looks for a changed token and not just for a room.
  ASSERT_TRUE(RunUntil([&] { return ann.client->room() && ann.client->room()->channels.token != before; }));
  RawClient raw;
  const auto answer = RawOpen(raw, "/chat", before);
  ASSERT_TRUE(answer && std::holds_alternative<wire::Error>(*answer));
  EXPECT_EQ(std::get<wire::Error>(*answer).code, ErrorCode::kChannelRefused);
}

TEST_F(ChannelsTest, AMemberWhoLeavesIsCutOffBothChannels) {
  services::RoomOptions keeps;
  // Ann makes the room, so her options set it up: a player whose connection drops is kept for 60
  // seconds, far longer than the test needs Cat to stay.
  keeps.settings.playerTtlMs = 60000;
  Device& ann = Member("ward", "1", "Ann", keeps);
  Device& bob = Member("ward", "2", "Bob");
  Device& cat = Member("ward", "3", "Cat");
  for (Device* device : {&ann, &bob, &cat}) OpenChannels(*device);
  // Dropping the rooms connection leaves the player in the room, inactive: its channels stay.
  cat.client->Disconnect();
  bob.client->LeaveRoom();
  // Leaving goes over the rooms connection while the channels have their own, so the test waits
  // until the service has closed both.
  ASSERT_TRUE(RunUntil([&] { return !bob.chat->channel() && !bob.voice->channel(); }));
  EXPECT_EQ(bob.heard.Count("closed: left the room"), 1u);
  EXPECT_EQ(bob.listened.Count("closed: left the room"), 1u);
  ann.chat->Publish("still here?");
  ann.voice->Send("a");
  Settle();
  // Bob said and heard nothing before he left, so a single line or packet here would be one that
  // reached him after the cut.
  EXPECT_TRUE(Said(bob).empty());
  EXPECT_TRUE(bob.listened.packets.empty());
  EXPECT_EQ(Said(cat), std::vector<std::string>{"1 Ann: still here?"})
      << "an inactive player is still in the room";
  EXPECT_EQ(cat.listened.packets, std::vector<std::string>{std::to_string(ann.actor()) + ":a"});
}

TEST_F(ChannelsTest, ChatTextMustBeShortUtf8AndComeAtTheSettingsRate) {
  Device& ann = Member("ward", "1", "Ann");
  Device& bob = Member("ward", "2", "Bob");
  OpenChannels(ann);
  OpenChannels(bob);
  const std::string longest(services::kMaximumChatBytes, 'x');
  // The four texts are an empty one, one a byte over the limit, bytes that never occur in UTF-8,
  // and the lead byte of a two-byte character with nothing after it.
  for (const std::string& text : {std::string(), longest + "y", std::string("\xff\xfe"), std::string("\xc3")})
    ann.chat->Publish(text);
  Settle();
  EXPECT_TRUE(Said(bob).empty());
  EXPECT_EQ(ann.heard.Count("error 9: a chat message must be 1 to 300 bytes of UTF-8 text: it was not sent"),
            4u);
  // Five in the window pass, the longest text among them; the sixth is refused.
  ann.chat->Publish(longest);
  // The longest text is the first of the window and "2" to "5" fill it, so "6" is the one refused.
  // The four invalid texts before them took no place, or fewer than five would have passed.
  for (int i = 2; i <= 6; ++i) ann.chat->Publish(std::to_string(i));
  Settle();
  EXPECT_EQ(Said(bob),
            (std::vector<std::string>{"1 Ann: " + longest, "1 Ann: 2", "1 Ann: 3", "1 Ann: 4", "1 Ann: 5"}));
  EXPECT_EQ(ann.heard.Count("error 5: over 5 chat messages in 5 s: the message was not sent"), 1u);
}

TEST_F(ChannelsTest, VoiceGoesToTheOtherMembersOnlyWithTheSendersActor) {
  Device& ann = Member("ward", "1", "Ann");
  Device& bob = Member("ward", "2", "Bob");
  Device& cat = Member("ward", "3", "Cat");
  Device& dan = Member("yard", "4", "Dan");
  for (Device* device : {&ann, &bob, &cat, &dan}) OpenChannels(*device);
  // The length is given because the packet has a zero byte inside; without it the string would end
  // after the first byte.
  const std::string packet("\x78\x00\x01", 3);
  ASSERT_TRUE(ann.voice->Send(packet));
  // Cat hears both senders, and settling here puts Ann's packet ahead of Bob's in the list that is
  // compared.
  Settle();
  ASSERT_TRUE(bob.voice->Send("b"));
  Settle();
  const std::string fromAnn = std::to_string(ann.actor()) + ":" + packet;
  const std::string fromBob = std::to_string(bob.actor()) + ":b";
  EXPECT_EQ(ann.listened.packets, std::vector<std::string>{fromBob}) << "never echoed";
  EXPECT_EQ(bob.listened.packets, std::vector<std::string>{fromAnn});
  EXPECT_EQ(cat.listened.packets, (std::vector<std::string>{fromAnn, fromBob}));
  EXPECT_TRUE(dan.listened.packets.empty());
  EXPECT_TRUE(Said(cat).empty()) << "voice is not chat";
}

TEST_F(ChannelsTest, VoicePacketsAreAtMost400BytesAndHeldToTheByteRate) {
  // Restart begins again from default settings, so the key that SetUp gave has to be set once more
  // along with the lower rate.
  Restart([](ServerSettings& settings) {
    settings.ticketKey = kKey;
    settings.voiceBytesPerSecond = 4000;
  });
  Device& ann = Member("ward", "1", "Ann");
  Device& bob = Member("ward", "2", "Bob");
  OpenChannels(ann);
  OpenChannels(bob);
  // The client refuses these itself; a raw connection shows the service does too.
  EXPECT_FALSE(ann.voice->Send(std::string(services::kMaximumVoicePacketBytes + 1, 'v')));
  RawClient raw;
  // The raw connection uses Ann's credential, so its packets reach Bob under her actor number.
  ASSERT_TRUE(RawOpen(raw, "/voice", ann.client->room()->channels.token));
  // One byte over the limit and no bytes at all are both refused, and the connection stays open
  // for the packets that follow.
  for (const std::size_t bytes : {services::kMaximumVoicePacketBytes + 1, std::size_t{0}}) {
    raw.Send(wire::SendVoice{wire::Bytes{std::string(bytes, 'v')}});
    const auto error = raw.NextOf<wire::Error>();
    ASSERT_TRUE(error) << bytes;
    EXPECT_EQ(error->code, ErrorCode::kInvalidRequest) << bytes;
  }
  // A second's worth at once passes; what comes faster is dropped, and said so once.
  for (int i = 0; i < 20; ++i)
    raw.Send(wire::SendVoice{wire::Bytes{std::string(400, static_cast<char>('a' + i))}});
  // Twenty packets of 400 bytes are 8,000 bytes against a budget of 4,000, so ten pass at once.
  // The budget refills 400 bytes in 100 ms, which is why an eleventh may slip in but hardly more.
  const auto limited = raw.NextOf<wire::Error>();
  ASSERT_TRUE(limited);
  EXPECT_EQ(limited->code, ErrorCode::kRateLimited);
  EXPECT_EQ(limited->message, "over 4000 bytes of voice a second: packets are dropped");
  raw.Send(wire::Ping{1});
  EXPECT_TRUE(raw.NextOf<wire::Pong>()) << "no second error came before the pong";
  Settle();
  ASSERT_GE(bob.listened.packets.size(), 10u);
  EXPECT_LE(bob.listened.packets.size(), 11u) << "4,000 bytes a second, and the few ms the burst took";
  // Each packet of the burst has its own letter. The first one heard is the 'a' packet, so neither
  // of the refused 'v' packets was passed on and the burst lost its later packets, not its start.
  EXPECT_EQ(bob.listened.packets.front(), std::to_string(ann.actor()) + ":" + std::string(400, 'a'));
}

TEST_F(ChannelsTest, TheClientSendsNothingOnAClosedChannelAndOpensTheNextRoomsWithItsCredential) {
  Device& ann = Member("ward", "1", "Ann");
  // Ann is in the room, but that alone opens no channel: sending reports false until Open has been
  // answered.
  EXPECT_FALSE(ann.chat->Publish("too early"));
  EXPECT_FALSE(ann.voice->Send("v"));
  OpenChannels(ann);
  ann.chat->Close();
  // The close is reported in a frame, which Settle runs.
  Settle();
  EXPECT_EQ(ann.heard.lines.back(), "closed: closed by this device");
  EXPECT_FALSE(ann.chat->Publish("too late"));
  ann.client->LeaveRoom();
  ann.client->CreateRoom("yard", {});
  ASSERT_TRUE(RunUntil([&] { return ann.client->room() && ann.client->room()->name == "yard"; }));
  // The chat was closed by hand, but the voice channel of "ward" is still open. OpenChannels waits
  // for channel() to be set, so the old one has to be gone first or it would pass for the new one.
  ASSERT_TRUE(RunUntil([&] { return !ann.voice->channel(); })) << "the voice of the room left is cut off";
  OpenChannels(ann);
  EXPECT_EQ(ann.chat->channel()->name, "yard");
  ann.chat->Publish("again");
  Settle();
  // The list holds this one line, which also shows that "too early" and "too late" did not go out
  // later.
  EXPECT_EQ(Said(ann), std::vector<std::string>{std::to_string(ann.actor()) + " Ann: again"});
}

TEST_F(ChannelsTest, EachEndpointServesItsOwnMessagesOnly) {
  Device& ann = Member("ward", "1", "Ann");
  const std::string token = ann.client->room()->channels.token;
  RawClient early;
  ASSERT_TRUE(early.Connect(server_->port(), "/chat"));
  // A message ahead of OpenChannel is a protocol error that ends the connection, whereas the wrong
  // messages in the table below come after opening and leave it open.
  early.Send(wire::Publish{"before opening"});
  const auto refused = early.NextOf<wire::Error>();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code, ErrorCode::kProtocol);
  EXPECT_EQ(early.WaitForClose(), kClosePolicy);

  const struct {
    const char* path;
    wire::ClientMessage message;
    std::string error;
  } cases[] = {
      {"/chat", wire::SendVoice{wire::Bytes{"v"}}, "this message is not served on /chat"},
      {"/voice", wire::Publish{"hi"}, "this message is not served on /voice"},
      {"/voice", wire::Hello{wire::kProtocolVersion, "wordward", "1"},
       "this message is not served on /voice"},
      {"/chat", wire::OpenChannel{token}, "the channel is open already"},
  };
  for (const auto& c : cases) {
    RawClient raw;
    ASSERT_TRUE(RawOpen(raw, c.path, token));
    raw.Send(c.message);
    const auto error = raw.NextOf<wire::Error>();
    ASSERT_TRUE(error) << c.error;
    EXPECT_EQ(error->message, c.error);
    // No value means that no close came within 0.2 s. The full time is spent in each of the four
    // cases.
    EXPECT_FALSE(raw.WaitForClose(0.2)) << "the channel stays open: " << c.error;
  }
  RawClient rooms;
  ASSERT_TRUE(rooms.Connect(server_->port(), "/rooms"));
  // The rooms endpoint wants its greeting first; after that the chat message gets an error that
  // names the right endpoints.
  rooms.Hello();
  rooms.Send(wire::Publish{"hi"});
  const auto error = rooms.NextOf<wire::Error>();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message, "chat and voice are served on /chat and /voice");
}

}  // namespace
}  // namespace ww::realtime::testing
