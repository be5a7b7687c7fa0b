// Flag and config-file parsing for the realtime service, driven by one table of keys.
#include "servers/realtime/settings.h"

#include "servers/common/command_line.h"

#include <charconv>
#include <map>
#include <string_view>

namespace ww::realtime {
namespace {

using Values = server::SettingValues;

struct Limit {
  const char* key;
  int ServerSettings::*field;
  int low;
  int high;
  const char* help;
};

constexpr int kMaxInt = 0x7fffffff;

const Limit kLimits[] = {
    {"port", &ServerSettings::port, 0, 65535, "TCP port, 0 picks a free one"},
    {"max-connections", &ServerSettings::maxConnections, 1, 1 << 20, "connections held at once"},
    {"max-message-bytes", &ServerSettings::maxMessageBytes, 256, 16 << 20,
     "largest message a client may send"},
    {"messages-per-second", &ServerSettings::messagesPerSecond, 1, 1 << 20, "sustained messages per client"},
    {"message-burst", &ServerSettings::messageBurst, 1, 1 << 20, "messages a client may send at once"},
    {"flood-strikes", &ServerSettings::floodStrikes, 1, 1 << 20,
     "refused messages before a client is dropped"},
    {"send-queue-bytes", &ServerSettings::sendQueueBytes, 4096, 1 << 30,
     "unsent bytes before a client is dropped"},
    {"idle-timeout", &ServerSettings::idleTimeoutSeconds, 2, 86400,
     "seconds of silence before a client is dropped"},
    {"handshake-timeout", &ServerSettings::handshakeTimeoutSeconds, 1, 3600,
     "seconds to open or close a connection"},
    {"max-rooms", &ServerSettings::maxRooms, 1, kMaxInt, "rooms per application"},
    {"max-players", &ServerSettings::maxPlayersPerRoom, 1, 100000, "largest maximum a room may set"},
    {"max-room-name-bytes", &ServerSettings::maxRoomNameBytes, 1, 4096, "longest room name"},
    {"max-property-bytes", &ServerSettings::maxPropertyBytes, 64, 16 << 20, "a room's properties, encoded"},
    {"max-stored-messages", &ServerSettings::maxStoredMessages, 0, kMaxInt,
     "stored calls and events per room"},
    {"max-stored-bytes", &ServerSettings::maxStoredBytes, 0, 1 << 30,
     "bytes of stored calls and events per room"},
    {"stats-seconds", &ServerSettings::statsSeconds, 0, 86400,
     "seconds between lines of counters, 0 for none"},
    {"empty-room-seconds", &ServerSettings::emptyRoomSeconds, 0, 86400 * 7,
     "how long a room of inactive players waits"},
    {"loops", &ServerSettings::loops, 0, 1024, "event loop threads, 0 for one per core it may use"},
};

const Limit* FindLimit(std::string_view key) {
  for (const Limit& limit : kLimits) {
    if (key == limit.key) return &limit;
  }
  return nullptr;
}

bool IsKey(std::string_view key) { return key == "bind" || key == "applications" || FindLimit(key); }

std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> items;
  while (!text.empty()) {
    const auto comma = text.find(',');
    const std::string_view item = server::Trim(text.substr(0, comma));
    if (!item.empty()) items.emplace_back(item);
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
  }
  return items;
}

bool Apply(const Values& values, ServerSettings& settings, std::string& error) {
  for (const auto& [key, value] : values) {
    if (key == "bind") {
      if (value.empty()) error = "bind must not be empty";
      settings.bind = value;
    } else if (key == "applications") {
      settings.applications = SplitList(value);
    } else if (const Limit* limit = FindLimit(key)) {
      int number = 0;
      auto [end, problem] = std::from_chars(value.data(), value.data() + value.size(), number);
      if (problem != std::errc() || end != value.data() + value.size() || number < limit->low ||
          number > limit->high) {
        error = key + " must be a whole number from " + std::to_string(limit->low) + " to " +
                std::to_string(limit->high);
      }
      settings.*(limit->field) = number;
    }
    if (!error.empty()) return false;
  }
  return true;
}

}  // namespace

std::optional<ParsedSettings> ParseSettings(const std::vector<std::string>& arguments, std::string& error) {
  ParsedSettings parsed;
  const auto layers = server::ReadSettingLayers(arguments, IsKey, parsed.help, error);
  if (!layers) return std::nullopt;
  for (const Values& values : *layers) {
    if (!Apply(values, parsed.settings, error)) return std::nullopt;
  }
  error = CheckSettings(parsed.settings);
  if (!error.empty()) return std::nullopt;
  return parsed;
}

std::string CheckSettings(const ServerSettings& s) {
  // A joiner receives the room, its properties and the whole store at once; its queue must hold them.
  const long long joinBytes = 2LL * s.maxMessageBytes + s.maxPropertyBytes + s.maxStoredBytes;
  if (s.sendQueueBytes < joinBytes)
    return "send-queue-bytes must be at least " + std::to_string(joinBytes) +
           " (two messages, the properties and the stored bytes), or a joiner would be dropped";
  if (s.messageBurst < s.messagesPerSecond / 10) return "message-burst must be at least a tenth of the rate";
  if (!(s.timeScale > 0)) return "the time scale must be positive";
  return {};
}

std::string SettingsUsage() {
  std::string usage =
      "usage: wordward-realtime [--port N] [--bind ADDRESS] [--config FILE] [--KEY VALUE…]\n"
      "  --bind ADDRESS          address to listen on (default 127.0.0.1)\n"
      "  --applications A,B      application ids let in (default: any)\n"
      "  --config FILE           lines of key = value with the keys of the flags; flags win\n";
  const ServerSettings defaults;
  for (const Limit& limit : kLimits) {
    std::string flag = "  --" + std::string(limit.key) + " N";
    flag.resize(std::max<std::size_t>(flag.size() + 1, 26), ' ');
    usage += flag + limit.help + " (default " + std::to_string(defaults.*(limit.field)) + ")\n";
  }
  return usage;
}

}  // namespace ww::realtime
