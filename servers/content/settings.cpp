// Flag and config-file parsing for the content server, driven by one table of numeric keys.
#include "servers/content/settings.h"

#include "servers/common/command_line.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace ww::content {
namespace {

using Values = server::SettingValues;

struct Number {
  const char* key;
  int ServerSettings::*field;
  int low;
  int high;
  const char* help;
};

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
};

const Number* FindNumber(std::string_view key) {
  for (const Number& number : kNumbers) {
    if (key == number.key) return &number;
  }
  return nullptr;
}

bool IsKey(std::string_view key) {
  return key == "content" || key == "bind" || key == "data" || FindNumber(key);
}

bool ParseInt(std::string_view text, int low, int high, int& out) {
  auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), out);
  return problem == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

bool Apply(const Values& values, ServerSettings& settings, std::string& error) {
  for (const auto& [key, value] : values) {
    if (key == "content") settings.contentDir = value;
    if (key == "data") settings.dataDir = value;
    if (key == "bind") settings.bind = value;
    if (const Number* number = FindNumber(key);
        number && !ParseInt(value, number->low, number->high, settings.*(number->field)))
      error = key + " must be " + std::to_string(number->low) + " to " + std::to_string(number->high);
    if ((key == "content" || key == "data" || key == "bind") && value.empty())
      error = key + " must not be empty";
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
  return parsed;
}

std::string SettingsUsage() {
  std::string usage =
      "usage: wordward-content-server [--content DIR] [--port N] [--bind ADDRESS] [--data DIR]\n"
      "                               [--config FILE] [--KEY N…]\n"
      "  --content DIR             folder holding GameFiles/ (default content)\n"
      "  --bind ADDRESS            address to listen on (default 127.0.0.1)\n"
      "  --data DIR                folder for the server's own data, created if missing (default "
      "content-server-data)\n"
      "  --config FILE             lines of key = value with the keys of the flags; flags win\n";
  const ServerSettings defaults;
  for (const Number& number : kNumbers) {
    std::string flag = "  --" + std::string(number.key) + " N";
    flag.resize(std::max<std::size_t>(flag.size() + 1, 28), ' ');
    usage += flag + number.help + " (default " + std::to_string(defaults.*(number.field)) + ")\n";
  }
  return usage;
}

}  // namespace ww::content
