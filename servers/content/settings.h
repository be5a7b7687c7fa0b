// The content server's settings from its command line and an optional config file of
// "key = value" lines that take the same keys as the flags; flags win over the file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "servers/content/content_server.h"

namespace ww::content {

struct ParsedSettings {
  ServerSettings settings;
  bool help = false;
};

// Flags: --content DIR, --bind ADDRESS, --data DIR, --config FILE, --help, and the numbers of the
// usage (--port N, --threads N, --workers N, …); "--key=value" works as well. Nullopt with the
// reason in error on anything it cannot use.
std::optional<ParsedSettings> ParseSettings(const std::vector<std::string>& arguments, std::string& error);

std::string SettingsUsage();

}  // namespace ww::content
