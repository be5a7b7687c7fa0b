// Flag and config-file parsing for the content server, driven by one table of numeric keys.
#include "servers/content/settings.h"

#include "servers/common/command_line.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace ww::content {
namespace {

using Values = server::SettingValues;

// Turns setting layers into a ServerSettings by looking each key up in one of two tables, kNumbers
// for whole numbers with a range and kTexts for everything else. ParseSettings has the arguments
// split into layers, using IsKey to recognise keys, and lets Apply write one layer after another
// into the same settings. The first problem stops the parsing with a reason in error, and the
// half-filled settings are dropped. SettingsUsage reads kNumbers too, which keeps the printed
// ranges of use and defaults close to what is parsed.
struct Number {
  const char* key;
  int ServerSettings::*field;
  int low;
  int high;
  const char* help;
};

// A row supplies the key, the inclusive range, the error text and the usage line, so a new number
// needs only a row here and a field in ServerSettings.
const Number kNumbers[] = {
    {"port", &ServerSettings::port, 0, 65535, "TCP port, 0 picks a free one"},
    {"threads", &ServerSettings::threads, 0, 1024, "I/O threads, 0 for one per core it may use"},
    {"workers", &ServerSettings::workers, 1, 256, "threads for work that may block"},
    {"max-connections", &ServerSettings::maxConnections, 1, 1 << 20, "connections held at once"},
    {"keep-alive-seconds", &ServerSettings::keepAliveSeconds, 1, 3600,
     "idle seconds before a kept-alive connection is closed"},
    {"request-timeout", &ServerSettings::requestTimeoutSeconds, 1, 3600,
     "seconds to send a request's head and body, and to take its reply"},
    {"max-body-bytes", &ServerSettings::maxBodyBytes, 1024, 1 << 30, "largest request body, 413 beyond"},
    {"ticket-seconds", &ServerSettings::ticketSeconds, 10, 86400, "seconds a realtime ticket holds"},
    {"login-failures-per-account", &ServerSettings::loginFailuresPerAccount, 1, 1000,
     "wrong passwords of an account in the window before 429"},
    {"login-failures-per-address", &ServerSettings::loginFailuresPerAddress, 1, 100000,
     "failed attempts of a client address in the window before 429"},
    {"login-window-seconds", &ServerSettings::loginWindowSeconds, 1, 86400, "the window of those counts"},
    {"feedback-per-address", &ServerSettings::feedbackPerAddress, 1, 10000,
     "feedback messages of a client address in the window before 429"},
    {"feedback-window-seconds", &ServerSettings::feedbackWindowSeconds, 1, 604800,
     "the window of that count"},
};

// Settings that are texts: folders, files, names.
struct Text {
  const char* key;
  // A function lets a row convert its text: trusted-proxies splits it into a list, while the other
  // rows assign it unchanged.
  void (*apply)(ServerSettings&, const std::string&);
  bool mayBeEmpty;
};

// Spaces around an item are trimmed and empty items are dropped: "a, b,,c " gives a, b and c, and
// an empty text gives an empty list.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    std::string item = text.substr(start, end - start);
    // For an item of spaces alone the search gives npos, so this erases all of it. The next search
    // then gives npos as well, and npos + 1 wraps to 0, which is valid on an empty string.
    item.erase(0, item.find_first_not_of(' '));
    item.erase(item.find_last_not_of(' ') + 1);
    if (!item.empty()) items.push_back(item);
    // After the last item end equals text.size(), so start goes one past it and the loop ends.
    start = end + 1;
  }
  return items;
}

// The last field says whether an empty value is accepted. Applying a row replaces what was there,
// so a second trusted-proxies list does not add to the first.
const Text kTexts[] = {
    {"content", [](ServerSettings& s, const std::string& v) { s.contentDir = v; }, false},
    {"data", [](ServerSettings& s, const std::string& v) { s.dataDir = v; }, false},
    {"bind", [](ServerSettings& s, const std::string& v) { s.bind = v; }, false},
    {"database", [](ServerSettings& s, const std::string& v) { s.database = v; }, false},
    {"postgresql", [](ServerSettings& s, const std::string& v) { s.postgresql = v; }, true},
    {"device-key-file", [](ServerSettings& s, const std::string& v) { s.deviceKeyFile = v; }, true},
    {"ticket-secret-file", [](ServerSettings& s, const std::string& v) { s.ticketSecretFile = v; }, true},
    {"avatar-store", [](ServerSettings& s, const std::string& v) { s.avatarStore = v; }, true},
    {"trusted-proxies", [](ServerSettings& s, const std::string& v) { s.trustedProxies = SplitList(v); },
     true},
};

const Text* FindText(std::string_view key) {
  for (const Text& text : kTexts) {
    if (key == text.key) return &text;
  }
  return nullptr;
}

const Number* FindNumber(std::string_view key) {
  for (const Number& number : kNumbers) {
    if (key == number.key) return &number;
  }
  return nullptr;
}

// Apply passes over a key found in neither table without an error, so this test has to agree with
// both tables.
bool IsKey(std::string_view key) { return FindText(key) || FindNumber(key); }

// The whole text must be the number: "80x" stops after two of its three characters and fails.
// Leading spaces and a plus sign fail too, and a number too large for int comes back as a problem.
// On false, out may already hold a number outside the range.
bool ParseInt(std::string_view text, int low, int high, int& out) {
  auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), out);
  return problem == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

// The error must be empty on entry, because any text in it counts as a failure of the first value.
// On false the settings may be partly changed, so the caller must not use them.
bool Apply(const Values& values, ServerSettings& settings, std::string& error) {
  for (const auto& [key, value] : values) {
    if (const Text* text = FindText(key)) {
      if (value.empty() && !text->mayBeEmpty) error = key + " must not be empty";
      text->apply(settings, value);
    }
    if (const Number* number = FindNumber(key);
        number && !ParseInt(value, number->low, number->high, settings.*(number->field)))
      error = key + " must be " + std::to_string(number->low) + " to " + std::to_string(number->high);
    if (!error.empty()) return false;
  }
  // Runs after every layer, so a bad name fails even when a later layer would replace it.
  if (settings.database != "sqlite" && settings.database != "postgresql") {
    error = "database must be sqlite or postgresql";
    return false;
  }
  return true;
}

}  // namespace

std::optional<ParsedSettings> ParseSettings(const std::vector<std::string>& arguments, std::string& error) {
  ParsedSettings parsed;
  const auto layers = server::ReadSettingLayers(arguments, IsKey, parsed.help, error);
  if (!layers) return std::nullopt;
  // A later layer overwrites what an earlier one set, and a field that no layer names keeps its
  // default.
  for (const Values& values : *layers) {
    if (!Apply(values, parsed.settings, error)) return std::nullopt;
  }
  return parsed;
}

// The entries for texts are written out by hand, so a new row in kTexts needs a line here as well.
// Numbers are listed from their table, with defaults read from a fresh ServerSettings.
std::string SettingsUsage() {
  std::string usage =
      "usage: wordward-content-server [--content DIR] [--port N] [--bind ADDRESS] [--data DIR]\n"
      "                               [--config FILE] [--KEY N…]\n"
      "  --content DIR             folder holding GameFiles/ (default content)\n"
      "  --bind ADDRESS            address to listen on (default 127.0.0.1)\n"
      "  --data DIR                folder for the server's own data, created if missing (default "
      "content-server-data)\n"
      "  --config FILE             lines of key = value with the keys of the flags; flags win\n"
      "  --database NAME           where accounts are kept: sqlite (accounts.sqlite in the data folder,\n"
      "                            the default) or postgresql\n"
      "  --postgresql TEXT         the PostgreSQL connection string, for --database postgresql\n"
      "  --device-key-file FILE    64 hex digits keying the stored device hashes (default device.key in\n"
      "                            the data folder, made at first start; required with postgresql)\n"
      "  --ticket-secret-file FILE 64 hex digits signing realtime tickets (default none: tickets 503)\n"
      "  --avatar-store DIR        folder of the uploaded pictures and sounds (default the data folder)\n"
      "  --trusted-proxies A,B     proxy addresses whose X-Forwarded-For names the client\n";
  const ServerSettings defaults;
  for (const Number& number : kNumbers) {
    std::string flag = "  --" + std::string(number.key) + " N";
    // Pads to column 28, where the help texts above begin, or by one space when the flag is
    // longer. "  --port N" grows from 10 to 28 characters, "  --login-failures-per-account N" from
    // 32 to 33.
    flag.resize(std::max<std::size_t>(flag.size() + 1, 28), ' ');
    usage += flag + number.help + " (default " + std::to_string(defaults.*(number.field)) + ")\n";
  }
  return usage;
}

}  // namespace ww::content
