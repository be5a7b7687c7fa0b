// Key names, the listing format, deleting entries and reading hashes page by page.
#include "servers/realtime/directory/directory_store.h"

#include "platform/services/realtime/wire.h"

namespace ww::realtime::directory {

namespace wire = services::wire;

namespace {

// Redis takes this as a hint of how much to look through per call, so a page may hold more keys,
// fewer or none.
constexpr const char* kScanCount = "200";

// Deletes a room's entry only while the node named still holds it.
constexpr const char* kDeleteScript = R"(
if redis.call('HGET', KEYS[1], 'node') == ARGV[1] then redis.call('DEL', KEYS[1]) end
return 0)";

// Walks one page per call and asks for the next from inside the reply. The pattern and scanner are
// copied into the callbacks because replies arrive after this returns; the connection is held by
// reference and must outlast them.
void ScanFrom(RedisConnection& redis, const std::string& pattern, const std::string& cursor,
              const Scanner& scanner) {
  redis.Command({"SCAN", cursor, "MATCH", pattern, "COUNT", kScanCount},
                [&redis, pattern, scanner](const RedisReply* reply) {
                  if (!scanner.current() || !reply || !reply->IsArray() || reply->elements.size() != 2)
                    return;
                  for (const RedisReply& key : reply->elements[1].elements) {
                    redis.Command({"HGETALL", key.text}, [scanner, key = key.text](const RedisReply* entry) {
                      // A key that vanished since its page was read answers with an empty array,
                      // so the scanner can be handed empty fields. SCAN may also name a key twice.
                      if (!scanner.current() || !entry || !entry->IsArray()) return;
                      Fields fields;
                      // The reply alternates names and values: elements 0 and 1 make the first
                      // field, 2 and 3 the second.
                      for (std::size_t i = 0; i + 1 < entry->elements.size(); i += 2)
                        fields.insert_or_assign(entry->elements[i].text, entry->elements[i + 1].text);
                      scanner.each(key, fields);
                    });
                  }
                  const std::string& next = reply->elements[0].text;
                  // An empty page does not end the scan; only the cursor "0" does.
                  if (next != "0") return ScanFrom(redis, pattern, next, scanner);
                  // Answered after every page's entries.
                  redis.Command({"PING"}, [scanner](const RedisReply* pong) {
                    if (scanner.current() && pong) scanner.done();
                  });
                });
}

}  // namespace

std::string NodeKey(std::string_view node) { return std::string(kNodePrefix).append(node); }

std::string RoomKey(std::string_view app, std::string_view name) {
  return std::string(kRoomPrefix).append(app).append(":").append(name);
}

std::string LobbyChannel(std::string_view app) { return std::string(kLobbyPrefix).append(app); }

std::string EncodeListing(const services::RoomInfo& info) {
  return wire::EncodeFrame(wire::ServerMessage(wire::RoomList{{info}}));
}

std::optional<services::RoomInfo> DecodeListing(std::string_view frame) {
  auto decoded = wire::DecodeServerFrame(frame);
  // Exactly one message holding exactly one room is accepted, so a longer list is refused rather
  // than cut to its first room.
  if (!decoded.ok() || decoded.messages.size() != 1) return std::nullopt;
  auto* list = std::get_if<wire::RoomList>(&decoded.messages.front());
  if (!list || list->rooms.size() != 1) return std::nullopt;
  return std::move(list->rooms.front());
}

void DeleteRoom(RedisConnection& redis, const std::string& app, const std::string& name,
                const std::string& node) {
  // Comparing and deleting in one script leaves no gap in which another node could claim the name
  // and lose its new entry.
  redis.Command({"EVAL", kDeleteScript, "1", RoomKey(app, name), node});
  services::RoomInfo removed;
  removed.name = name;
  removed.removed = true;
  // Published whether or not the script deleted anything; a lobby feed that knows another holder
  // for the name ignores it.
  redis.Command({"PUBLISH", LobbyChannel(app), node + "\n" + EncodeListing(removed)});
}

void ScanHashes(RedisConnection& redis, const std::string& pattern, const Scanner& scanner) {
  ScanFrom(redis, pattern, "0", scanner);
}

}  // namespace ww::realtime::directory
