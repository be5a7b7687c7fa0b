// Flag and config-file parsing for the realtime service, driven by one table of keys.
#include "servers/realtime/settings.h"

#include "servers/common/command_line.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string_view>

namespace ww::realtime {
namespace {

using Values = server::SettingValues;

// Turns command-line arguments and config-file values into one checked ServerSettings. Two tables
// tie keys to member pointers, one for bounded numbers and one for text, while the list of
// application ids is handled apart from them. ParseSettings gets the values in layers, lets Apply
// write each layer over the defaults, then has CheckSettings judge the result as a whole. The
// number table also supplies lines of the usage text, so a new numeric setting needs one row here
// and a field with a default.
struct Limit {
  const char* key;
  int ServerSettings::*field;
  int low;
  int high;
  const char* help;
};

// Upper bound for limits with no tighter cap: 2147483647, the largest value a 32-bit int field can
// hold.
constexpr int kMaxInt = 0x7fffffff;

// Both bounds are inclusive and apply to one key alone; rules between keys belong in
// CheckSettings. The order of the rows is their order in the usage text.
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
    {"max-rooms", &ServerSettings::maxRooms, 1, kMaxInt, "rooms per application id, all versions"},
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
    {"chat-messages", &ServerSettings::chatMessages, 1, 1 << 20,
     "chat messages an actor may send within the chat window"},
    {"chat-window-seconds", &ServerSettings::chatWindowSeconds, 1, 86400, "the chat window, in seconds"},
    {"voice-bytes-per-second", &ServerSettings::voiceBytesPerSecond, 400, 1 << 24,
     "bytes of voice an actor may send a second"},
    {"loops", &ServerSettings::loops, 0, 1024, "event loop threads, 0 for one per core it may use"},
    {"room-target", &ServerSettings::roomTarget, 0, kMaxInt,
     "rooms past which new ones go to a less loaded node, 0 for none"},
    {"connection-target", &ServerSettings::connectionTarget, 0, 1 << 20,
     "connections past which new rooms go to a less loaded node, 0 for none"},
};

const Limit* FindLimit(std::string_view key) {
  for (const Limit& limit : kLimits) {
    if (key == limit.key) return &limit;
  }
  return nullptr;
}

// The settings that take text rather than a number.
struct Text {
  const char* key;
  std::string ServerSettings::*field;
};

// Apply stores these texts as given. A rule about their form, such as the one for the node id, is
// applied by CheckSettings once every layer is in.
const Text kTexts[] = {
    {"bind", &ServerSettings::bind},
    {"redis", &ServerSettings::redis},
    {"node-id", &ServerSettings::nodeId},
    {"public-url", &ServerSettings::publicUrl},
    {"ticket-secret-file", &ServerSettings::ticketSecretFile},
};

const Text* FindText(std::string_view key) {
  for (const Text& text : kTexts) {
    if (key == text.key) return &text;
  }
  return nullptr;
}

// Apply passes over a key it does not know without an error, so this test is what tells known keys
// from unknown ones. It has to accept the same keys that Apply has branches for.
bool IsKey(std::string_view key) { return key == "applications" || FindText(key) || FindLimit(key); }

// Node ids go into Redis keys, log lines and rejoin tokens: letters, digits, '-' and '_' only.
bool IsNodeId(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

// Empty items vanish: "a,,b," gives a and b, and a text of commas alone gives an empty list, which
// lets every id in.
std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> items;
  while (!text.empty()) {
    const auto comma = text.find(',');
    const std::string_view item = server::Trim(text.substr(0, comma));
    if (!item.empty()) items.emplace_back(item);
    // Without a comma the rest is made empty to end the loop; npos + 1 would wrap to 0 and read
    // the same text again.
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
  }
  return items;
}

// The error must be empty on entry, because any text in it after a key counts as that key's
// failure. After a false, some settings have already been written, so the caller has to drop them,
// as ParseSettings does.
bool Apply(const Values& values, ServerSettings& settings, std::string& error) {
  for (const auto& [key, value] : values) {
    if (const Text* text = FindText(key)) {
      settings.*(text->field) = value;
    } else if (key == "applications") {
      // A later layer replaces the whole list instead of adding to it.
      settings.applications = SplitList(value);
    } else if (const Limit* limit = FindLimit(key)) {
      int number = 0;
      auto [end, problem] = std::from_chars(value.data(), value.data() + value.size(), number);
      // from_chars takes no leading space or plus sign and stops at the first character that does
      // not fit, so "80x" is caught by the end test. A number too large for an int comes back as
      // an error code.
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
  // Layers are applied in order, so a key set in a later one overrides the same key in an earlier
  // one, and a key set in none keeps its default.
  for (const Values& values : *layers) {
    if (!Apply(values, parsed.settings, error)) return std::nullopt;
  }
  // The combination is checked only now, since one layer may raise a limit and another the queue
  // that has to hold it. This also leaves the error empty on success.
  error = CheckSettings(parsed.settings);
  if (!error.empty()) return std::nullopt;
  return parsed;
}

bool SplitHostPort(std::string_view text, std::string& host, std::string& port) {
  // The last colon separates the port, so "[::1]:6379" splits into "[::1]" and "6379". A colon at
  // the very front means an empty host and is refused, which also makes the call to front() below
  // valid.
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view name = text.substr(0, colon);
  const std::string_view number = text.substr(colon + 1);
  if (name.front() == '[') {
    // At least one character must stand between the brackets, so "[]" is refused. The brackets are
    // stripped from the host that is returned.
    if (name.size() < 3 || name.back() != ']') return false;
    name = name.substr(1, name.size() - 2);
  } else if (name.find(':') != std::string_view::npos) {
    // An IPv6 address without brackets is ambiguous: in "::1:6379" the last group could be address
    // or port.
    return false;
  }
  int value = 0;
  auto [end, problem] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (problem != std::errc() || end != number.data() + number.size() || value < 1 || value > 65535)
    return false;
  // The outputs are written only on success, so a false leaves the caller's strings as they were.
  host = name;
  port = number;
  return true;
}

std::string CheckSettings(const ServerSettings& s) {
  if (s.bind.empty()) return "bind must not be empty";
  std::string host, port;
  if (!s.redis.empty() && !SplitHostPort(s.redis, host, port))
    return "redis must be HOST:PORT with a port from 1 to 65535";
  if (!s.nodeId.empty() && !IsNodeId(s.nodeId)) return "node-id must be 1 to 64 letters, digits, '-' or '_'";
  if (!s.publicUrl.empty() && !s.publicUrl.starts_with("ws://")) return "public-url must start with ws://";
  // A joiner receives the room, its properties and the whole store at once; its queue must hold them.
  const long long joinBytes = 2LL * s.maxMessageBytes + s.maxPropertyBytes + s.maxStoredBytes;
  // With the defaults the sum is 2 * 65536 + 16384 + 262144 = 409600, well under the queue's
  // 1048576. The 2LL makes the whole sum 64-bit, so large int fields cannot overflow it.
  if (s.sendQueueBytes < joinBytes)
    return "send-queue-bytes must be at least " + std::to_string(joinBytes) +
           " (two messages, the properties and the stored bytes), or a joiner would be dropped";
  // The division drops the remainder: a rate of 300 needs a burst of at least 30, and a rate of 19
  // needs 1.
  if (s.messageBurst < s.messagesPerSecond / 10) return "message-burst must be at least a tenth of the rate";
  // Written as a negation so that NaN, which compares false with everything, is refused too.
  if (!(s.timeScale > 0)) return "the time scale must be positive";
  return {};
}

std::string SettingsUsage() {
  std::string usage =
      "usage: wordward-realtime [--port N] [--bind ADDRESS] [--config FILE] [--KEY VALUE…]\n"
      "  --bind ADDRESS          address to listen on (default 127.0.0.1)\n"
      "  --applications A,B      application ids let in (default: any)\n"
      "  --redis HOST:PORT       the Redis that several nodes share (default: none, one node)\n"
      "  --node-id ID            this node's name in logs and Redis (default: random at start)\n"
      "  --public-url URL        ws:// address other nodes send clients to (default: its own)\n"
      "  --ticket-secret-file F  64 hex digits the content server signs tickets with; with it, creates\n"
      "                          and joins need a valid ticket (default: none, unsigned joins)\n"
      "  --config FILE           lines of key = value with the keys of the flags; flags win\n";
  // Defaults are read from a fresh ServerSettings, so the numbers printed for the limits follow
  // the struct.
  const ServerSettings defaults;
  for (const Limit& limit : kLimits) {
    std::string flag = "  --" + std::string(limit.key) + " N";
    // Pads the flag to column 26, or by one space when it is longer: "--port N" with its indent is
    // 10 characters and grows to 26, while the voice flag is 28 and grows to 29.
    flag.resize(std::max<std::size_t>(flag.size() + 1, 26), ' ');
    usage += flag + limit.help + " (default " + std::to_string(defaults.*(limit.field)) + ")\n";
  }
  return usage;
}

}  // namespace ww::realtime
