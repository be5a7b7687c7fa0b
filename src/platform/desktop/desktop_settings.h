// What the desktop game is started with: its command line, and the settings file in the data
// folder ("contentUrl", "realtimeUrl", "privacyPolicyUrl", "termsUrl"), where flags win over the file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace ww::desktop {

struct DesktopSettings {
  std::filesystem::path data;    // the persistent data folder
  std::filesystem::path assets;  // empty: found by the usual search (WORDWARD_ASSETS, installed, source)
  bool help = false;             // --help: print the usage and stop
  std::string scene = "MainMenu";
  bool fullscreen = false;
  bool testProfiles = false;         // --test-profiles: the account screen offers its test profiles
  std::filesystem::path screenshot;  // empty: no screenshot
  double screenshotAfter = 1.0;      // seconds of real time
  std::string contentUrl;            // empty: the game's built-in default
  std::string realtimeUrl;
  std::string privacyPolicyUrl;  // pages the main menu opens in the system browser
  std::string termsUrl;
};

inline constexpr const char* kShowcaseScene = "Showcase";
inline constexpr const char* kSettingsFile = "settings.json";

std::string Usage();

// Reads argv[1…]; nullopt with the reason in error for an unknown flag or a missing value.
// --data defaults to DefaultDataFolder().
std::optional<DesktopSettings> ParseCommandLine(const std::vector<std::string>& arguments,
                                                std::string& error);

// $XDG_DATA_HOME/wordward, else ~/.local/share/wordward, else ./wordward-data.
std::filesystem::path DefaultDataFolder(const char* xdgDataHome, const char* home);

// Fills the addresses the command line left empty from the settings file's text; a file that is
// not a JSON object (or has keys of the wrong type) is logged in one line and ignored.
void ApplySettingsFile(DesktopSettings& settings, const std::string& json, const core::Log& log);

}  // namespace ww::desktop
