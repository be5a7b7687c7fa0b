// The realtime service's wire format, linked by the client and the server: every message is a
// msgpack array [type, fields…], and a binary WebSocket frame holds one or more of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/services/realtime/realtime_types.h"

namespace ww::services::wire {

// 2: joins carry a ticket and a nickname; players carry the account behind them.
// 3: a room's members get a credential for its chat and voice channels.
constexpr std::int32_t kProtocolVersion = 3;

// Bytes that are not text: a msgpack bin.
struct Bytes {
  std::string data;
  bool operator==(const Bytes&) const = default;
};

// Client to server.
struct Hello {
  std::int32_t protocol = kProtocolVersion;
  std::string appId;
  std::string appVersion;
};
struct JoinLobby {};
// Joins the room of that name instead when it exists. The ticket is the content server's signed
// account ("" for none); the nickname is the name an unsigned join goes by.
struct CreateRoom {
  std::string name;
  RoomOptions options;
  std::string ticket;
  std::string nickname;
};
// A non-empty rejoin token asks for the actor number that the token was given with.
struct JoinRoom {
  std::string name;
  std::string password;
  std::string rejoinToken;
  std::string ticket;
  std::string nickname;
};
struct LeaveRoom {};
// Applied only when every expected key holds its expected value (null: absent).
struct SetProperties {
  Properties changes;
  Properties expected;
};
struct UpdateSettings {
  RoomSettingsUpdate update;
};
struct SendCall {
  std::int32_t viewId = 0;
  std::string method;
  CallTarget target = CallTarget::kAll;
  Values args;
};
struct RaiseEvent {
  std::uint8_t code = 0;
  Values payload;
  bool cache = true;
};
// Answered with a Pong after everything sent before it has been handled.
struct Ping {
  std::uint32_t sequence = 0;
};
// The first message on the chat and voice endpoints: the chatToken of the room's RoomJoined.
struct OpenChannel {
  std::string token;
};
// A chat message to the room's members.
struct Publish {
  std::string text;
};
// One Opus packet (20 ms, 48 kHz, mono) to the room's other members.
struct SendVoice {
  Bytes packet;
};

// Messages are numbered by their place here: a new one goes at the end.
using ClientMessage =
    std::variant<Hello, JoinLobby, CreateRoom, JoinRoom, LeaveRoom, SetProperties, UpdateSettings, SendCall,
                 RaiseEvent, Ping, OpenChannel, Publish, SendVoice>;

// Server to client.
struct Welcome {};
struct Error {
  ErrorCode code = ErrorCode::kMalformed;
  std::string message;
};
struct LobbyJoined {};
// Added and changed rooms in full; removed ones by name.
struct RoomList {
  std::vector<RoomInfo> rooms;
};
// userId is the account the service checked ("" for an unsigned join), nickname the name it stamped.
struct PlayerState {
  std::int32_t actor = 0;
  bool inactive = false;
  std::string userId;
  std::string nickname;
  bool operator==(const PlayerState&) const = default;
};
struct RoomJoined {
  bool created = false;
  std::string name;
  std::int32_t actor = 0;
  std::int32_t master = 0;
  std::vector<PlayerState> players;
  Properties properties;
  RoomSettings settings;
  std::string rejoinToken;
  // Opens the room's chat and voice channels while this actor is in this room.
  std::string chatToken;
};
struct JoinFailed {
  ErrorCode code = ErrorCode::kRoomNotFound;
  std::string message;
};
struct LeftRoom {};
struct PlayerEntered {
  std::int32_t actor = 0;
  std::string userId;
  std::string nickname;
};
struct PlayerLeft {
  std::int32_t actor = 0;
  bool inactive = false;
};
struct MasterSwitched {
  std::int32_t actor = 0;
};
struct PropertiesChanged {
  std::int32_t sender = 0;
  Properties changes;
};
// The current values of the keys that a refused update named.
struct PropertiesRefused {
  Properties current;
};
struct SettingsChanged {
  RoomSettings settings;
};
struct CallDelivered {
  std::int32_t sender = 0;
  std::int32_t viewId = 0;
  std::string method;
  Values args;
};
struct EventDelivered {
  std::int32_t sender = 0;
  std::uint8_t code = 0;
  Values payload;
};
struct Pong {
  std::uint32_t sequence = 0;
};
// The room asked for is held by another node: connect to it at url (its base address, as
// "ws://host:port/"), say hello and ask again.
struct Redirect {
  std::string url;
};
// The channel is open: the room's name, and the actor and nickname the service stamps on what this
// connection sends.
struct ChannelOpened {
  std::string channel;
  std::int32_t actor = 0;
  std::string nickname;
};
struct ChatDelivered {
  std::int32_t actor = 0;
  std::string nickname;
  std::string text;
};
struct VoiceDelivered {
  std::int32_t actor = 0;
  Bytes packet;
};

// Messages are numbered by their place here: a new one goes at the end.
using ServerMessage =
    std::variant<Welcome, Error, LobbyJoined, RoomList, RoomJoined, JoinFailed, LeftRoom, PlayerEntered,
                 PlayerLeft, MasterSwitched, PropertiesChanged, PropertiesRefused, SettingsChanged,
                 CallDelivered, EventDelivered, Pong, Redirect, ChannelOpened, ChatDelivered, VoiceDelivered>;

// Append one message to a frame.
void Encode(const ClientMessage& message, std::string& frame);
void Encode(const ServerMessage& message, std::string& frame);

template <class Message>
std::string EncodeFrame(const Message& message) {
  std::string frame;
  Encode(message, frame);
  return frame;
}

template <class Message>
struct Decoded {
  std::vector<Message> messages;
  std::string error;  // empty when every byte of the frame was a well-formed message
  bool ok() const { return error.empty(); }
};

// Every message of a frame, or why the frame is malformed (then no message is taken from it).
// Never throws, whatever the bytes.
Decoded<ClientMessage> DecodeClientFrame(std::string_view frame);
Decoded<ServerMessage> DecodeServerFrame(std::string_view frame);

}  // namespace ww::services::wire
