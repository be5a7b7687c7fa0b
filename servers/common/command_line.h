// Settings of the server programs: "--key value" or "--key=value" flags and a config file of
// "key = value" lines with the same keys, "#" opening a comment line.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ww::server {

// Without spaces, tabs and carriage returns at either end.
std::string_view Trim(std::string_view text);

using SettingValues = std::map<std::string, std::string, std::less<>>;
using IsSettingKey = std::function<bool(std::string_view key)>;

// Fills flags with every known key and config with the value of --config; help is set by --help
// or -h. False, with the reason in error, for an unknown flag or a flag without a value.
bool ReadFlags(const std::vector<std::string>& arguments, const IsSettingKey& isKey, SettingValues& flags,
               std::string& config, bool& help, std::string& error);

// False, with the file, line and reason in error, for an unreadable file or a line that is not
// "known-key = value".
bool ReadConfig(const std::string& path, const IsSettingKey& isKey, SettingValues& values,
                std::string& error);

// The values of the config file named by --config (empty without one), then those of the flags:
// applied in this order, flags win. nullopt, with the reason in error, when either cannot be read.
std::optional<std::array<SettingValues, 2>> ReadSettingLayers(const std::vector<std::string>& arguments,
                                                              const IsSettingKey& isKey, bool& help,
                                                              std::string& error);

}  // namespace ww::server
