// Flag and config-file reading shared by the server programs.
#include "servers/common/command_line.h"

#include <fstream>

namespace ww::server {

// Turns the program's arguments and an optional config file into maps of text values, with the
// caller's isKey deciding which keys exist. ReadSettingLayers runs ReadFlags first, because the
// flags name the config file, and then ReadConfig on that file. Both stop at the first mistake.
// Trim gives a view into its argument, which must outlive the result.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool ReadFlags(const std::vector<std::string>& arguments, const IsSettingKey& isKey, SettingValues& flags,
               std::string& config, bool& help, std::string& error) {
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
    const auto equals = argument.find('=');
    // Without "=" the position is npos, and substr then takes the whole argument as the key.
    const std::string key(argument.substr(0, equals));
    std::string value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken whatever it looks like, so "--key --help" sets key to "--help"
      // and asks for no help.
      value = arguments[++i];
    } else {
      error = "--" + key + " needs a value";
      return false;
    }
    if (key == "config") {
      config = value;
    } else if (isKey(key)) {
      // A repeated flag overwrites the earlier value, so the last one counts.
      flags[key] = value;
    } else {
      error = "unknown flag --" + key;
      return false;
    }
  }
  return true;
}

bool ReadConfig(const std::string& path, const IsSettingKey& isKey, SettingValues& values,
                std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read config file " + path;
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string_view text = Trim(line);
    if (text.empty() || text.starts_with('#')) continue;
    const auto equals = text.find('=');
    const std::string_view key = equals == std::string_view::npos ? text : Trim(text.substr(0, equals));
    if (equals == std::string_view::npos || !isKey(key)) {
      error = path + ":" + std::to_string(number) + ": expected key = value with a key of the usage";
      return false;
    }
    // The line splits at its first "=", so "key = a=b # c" stores "a=b # c": a "#" opens a comment
    // only at the start of a line.
    values[std::string(key)] = Trim(text.substr(equals + 1));
  }
  return true;
}

std::optional<std::array<SettingValues, 2>> ReadSettingLayers(const std::vector<std::string>& arguments,
                                                              const IsSettingKey& isKey, bool& help,
                                                              std::string& error) {
  std::array<SettingValues, 2> layers;
  std::string config;
  // Index 1 holds the flags and index 0 the config file, the order in which the caller applies
  // them.
  if (!ReadFlags(arguments, isKey, layers[1], config, help, error)) return std::nullopt;
  if (!config.empty() && !ReadConfig(config, isKey, layers[0], error)) return std::nullopt;
  return layers;
}

}  // namespace ww::server
