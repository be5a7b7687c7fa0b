// How the directory of several nodes lies in Redis, shared by the parts that read and write it:
//
// - "ww:node:<id>": hash of url, rooms, connections; expires unless its node refreshes it.
// - "ww:room:<app>:<name>": hash of app, node, players, max, open, visible, private, and info, the
//   room's lobby listing in the wire format.
// - channel "ww:lobby:<app>": "<node>\n<listing>" on every change of a listing.
//
// Application keys carry their own lengths, so no room name makes one room's key another's.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/realtime/realtime_types.h"
#include "servers/realtime/directory/redis_connection.h"

namespace ww::realtime::directory {

inline constexpr std::string_view kNodePrefix = "ww:node:";
inline constexpr std::string_view kRoomPrefix = "ww:room:";
inline constexpr std::string_view kLobbyPrefix = "ww:lobby:";

std::string NodeKey(std::string_view node);
std::string RoomKey(std::string_view app, std::string_view name);
std::string LobbyChannel(std::string_view app);

// One room's listing in the wire format (a room list of one), and back; nullopt for anything else.
std::string EncodeListing(const services::RoomInfo& info);
std::optional<services::RoomInfo> DecodeListing(std::string_view frame);

// Deletes a room's entry while that node still holds it, and tells every lobby the room is gone.
void DeleteRoom(RedisConnection& redis, const std::string& app, const std::string& name,
                const std::string& node);

using Fields = std::map<std::string, std::string, std::less<>>;
// Reads every hash whose key matches: `each` gets each one's key and fields, and `done` runs
// once all are read, unless `current` has turned false or the connection was lost.
struct Scanner {
  std::function<bool()> current;
  std::function<void(const std::string& key, const Fields& fields)> each;
  std::function<void()> done;
};
void ScanHashes(RedisConnection& redis, const std::string& pattern, const Scanner& scanner);

}  // namespace ww::realtime::directory
