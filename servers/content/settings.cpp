// Flag and config-file parsing for the content server.
#include "servers/content/settings.h"

#include <charconv>
#include <fstream>
#include <map>

namespace ww::content {
namespace {

using Values = std::map<std::string, std::string, std::less<>>;

std::string_view Trim(std::string_view text) {
  auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool IsKey(std::string_view key) {
  return key == "content" || key == "port" || key == "bind" || key == "data" || key == "threads";
}

bool ReadConfig(const std::string& path, Values& values, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read config file " + path;
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::string_view text = Trim(line);
    if (text.empty() || text.starts_with('#')) continue;
    auto equals = text.find('=');
    std::string_view key = equals == std::string_view::npos ? text : Trim(text.substr(0, equals));
    if (equals == std::string_view::npos || !IsKey(key)) {
      error = path + ":" + std::to_string(number) +
              ": expected one of content, port, bind, data, threads = value";
      return false;
    }
    values[std::string(key)] = Trim(text.substr(equals + 1));
  }
  return true;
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

// Splits "--key value" and "--key=value" into the flag values and the config file path.
bool ReadFlags(const std::vector<std::string>& arguments, Values& flags, std::string& config, bool& help,
               std::string& error) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      help = true;
      continue;
    }
    if (!argument.starts_with("--")) {
      error = "unexpected argument " + std::string(argument);
      return false;
    }
    argument.remove_prefix(2);
    auto equals = argument.find('=');
    std::string key(argument.substr(0, equals));
    std::string value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      error = "--" + key + " needs a value";
      return false;
    }
    if (key == "config") {
      config = value;
    } else if (IsKey(key)) {
      flags[key] = value;
    } else {
      error = "unknown flag --" + key;
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<ParsedSettings> ParseSettings(const std::vector<std::string>& arguments, std::string& error) {
  ParsedSettings parsed;
  Values flags;
  Values file;
  std::string config;
  if (!ReadFlags(arguments, flags, config, parsed.help, error)) return std::nullopt;
  if (!config.empty() && !ReadConfig(config, file, error)) return std::nullopt;
  if (!Apply(file, parsed.settings, error) || !Apply(flags, parsed.settings, error)) return std::nullopt;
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
