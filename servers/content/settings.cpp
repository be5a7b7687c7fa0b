// Flag and config-file parsing for the content server.
#include "servers/content/settings.h"

#include "servers/common/command_line.h"

#include <charconv>
#include <map>

namespace ww::content {
namespace {

using Values = server::SettingValues;

bool IsKey(std::string_view key) {
  return key == "content" || key == "port" || key == "bind" || key == "data" || key == "threads";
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
    if (key == "port" && !ParseInt(value, 0, 65535, settings.port)) error = "port must be 0 to 65535";
    if (key == "threads" && !ParseInt(value, 1, 4096, settings.threads)) error = "threads must be 1 to 4096";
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
  return "usage: wordward-content-server [--content DIR] [--port N] [--bind ADDRESS] [--data DIR]\n"
         "                               [--threads N] [--config FILE]\n"
         "  --content DIR   folder holding GameFiles/ (default content)\n"
         "  --port N        TCP port, 0 picks a free one (default 8480)\n"
         "  --bind ADDRESS  address to listen on (default 127.0.0.1)\n"
         "  --data DIR      folder for the server's own data, created if missing (default "
         "content-server-data)\n"
         "  --threads N     connections served at once (default 64)\n"
         "  --config FILE   lines of key = value with the keys above; flags win\n";
}

}  // namespace ww::content
