// The values the realtime service carries for the game: call arguments, event payloads, room
// properties, room settings and the room list, shared by the client, the server and the wire.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ww::services {

struct Vec3 {
  float x = 0;
  float y = 0;
  float z = 0;
  bool operator==(const Vec3&) const = default;
};

// Null only has a meaning in properties: setting a key to null removes it, and an expected null
// means the key must be absent.
using Value = std::variant<std::monostate, bool, std::int32_t, float, std::string, Vec3>;
using Values = std::vector<Value>;
using Properties = std::map<std::string, Value, std::less<>>;

enum class CallTarget : std::uint8_t { kAll = 0, kOthers = 1, kMaster = 2, kAllStored = 3 };

// Every actor owns a range of network ids, so an id tells who owns its object: ids of actor n are
// n * kViewIdsPerActor + 1 … (n + 1) * kViewIdsPerActor - 1. Range 0 holds the scene's own objects,
// which every device creates with fixed ids.
constexpr int kViewIdsPerActor = 1000;
constexpr int ViewIdOwner(int viewId) { return viewId / kViewIdsPerActor; }

// A room's chat and voice channels: a chat message holds 1 to kMaximumChatBytes bytes of UTF-8, a
// voice packet (one Opus packet of 20 ms of 48 kHz mono sound) 1 to kMaximumVoicePacketBytes.
constexpr std::size_t kMaximumChatBytes = 300;
constexpr std::size_t kMaximumVoicePacketBytes = 400;

// A room as the lobby lists it. A removed room carries its name only.
struct RoomInfo {
  std::string name;
  bool removed = false;
  Properties properties;  // the lobby-listed keys only
  int playerCount = 0;    // active and inactive players: an inactive one keeps a place
  int maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  bool isPrivate = false;  // the password itself is never listed
  bool operator==(const RoomInfo&) const = default;
};

// What every member of a room can read about it; the master changes it.
struct RoomSettings {
  int maxPlayers = 16;
  int playerTtlMs = 0;  // how long a dropped player stays inactive; kForever keeps them
  bool isOpen = true;
  bool isVisible = true;
  bool isPrivate = false;
  std::vector<std::string> lobbyKeys;  // the properties listed in the lobby, in this order
  static constexpr int kForever = -1;
  bool operator==(const RoomSettings&) const = default;
};

struct RoomOptions {
  RoomSettings settings;
  std::string password;  // empty for a public room
  Properties properties;
};

// A change of the master's: only the fields that are set change. An empty password makes the room
// public.
struct RoomSettingsUpdate {
  std::optional<int> maxPlayers;
  std::optional<int> playerTtlMs;
  std::optional<bool> isOpen;
  std::optional<bool> isVisible;
  std::optional<std::string> password;
  std::optional<std::vector<std::string>> lobbyKeys;
  bool operator==(const RoomSettingsUpdate&) const = default;
};

// Why the service refused something; join failures carry the codes from 20 on.
enum class ErrorCode : std::int32_t {
  kMalformed = 1,
  kProtocol = 2,
  kApplication = 3,
  kTooLarge = 4,
  kRateLimited = 5,
  kNotInRoom = 6,
  kNotMaster = 7,
  kAlreadyInRoom = 8,
  kInvalidRequest = 9,
  kRoomLimit = 10,
  kShuttingDown = 11,
  kRoomNotFound = 20,
  kRoomFull = 21,
  kRoomClosed = 22,
  kWrongPassword = 23,
  kRejoinRefused = 24,
  kTooManyRooms = 25,
  kDirectoryUnavailable = 26,  // several nodes: the shared directory did not answer
  kRedirectRefused = 27,       // several nodes: the service sent the device somewhere it does not go
  // The service signs joins in: the ticket was missing, forged or expired.
  kNotSignedIn = 28,
  // A private room's password was not checked: too many wrong ones from this connection (for a
  // minute) or from its address (until they slow down).
  kTooManyWrongPasswords = 29,
  // The chat and voice endpoints: the credential opens no channel (the actor has left the room,
  // the room has ended, or it was never given).
  kChannelRefused = 30,
};

}  // namespace ww::services
