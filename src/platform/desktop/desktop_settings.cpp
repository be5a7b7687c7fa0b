// Flag parsing by table: each flag names the setting it fills.
#include "platform/desktop/desktop_settings.h"

#include <charconv>
#include <cstdlib>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

namespace ww::desktop {
namespace {

using Setter = std::function<bool(DesktopSettings&, const std::string&)>;

// Accepts the text only when from_chars reads it to its end: "2.5" passes, while "2s" stops at the
// s and the empty string has no number to read. A leading plus or space is refused too. "-1" and
// "nan" do parse but fail the comparison with 0. By then seconds is already overwritten, which
// does no harm because ParseCommandLine returns no settings after a failure.
bool ParseSeconds(const std::string& text, double& seconds) {
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, seconds);
  return error == std::errc{} && rest == end && seconds >= 0;
}

// Each setter stores its value first and then reports whether it is acceptable, through the comma
// operator. Paths and the scene name refuse an empty value; the addresses accept one, which leaves
// them open for ApplySettingsFile to fill. The map is built once, on the first call.
const std::map<std::string, Setter>& ValueFlags() {
  static const std::map<std::string, Setter> flags{
      {"--data", [](DesktopSettings& s, const std::string& v) { return (s.data = v, !v.empty()); }},
      {"--assets", [](DesktopSettings& s, const std::string& v) { return (s.assets = v, !v.empty()); }},
      {"--scene", [](DesktopSettings& s, const std::string& v) { return (s.scene = v, !v.empty()); }},
      {"--screenshot",
       [](DesktopSettings& s, const std::string& v) { return (s.screenshot = v, !v.empty()); }},
      {"--after",
       [](DesktopSettings& s, const std::string& v) { return ParseSeconds(v, s.screenshotAfter); }},
      {"--content-url", [](DesktopSettings& s, const std::string& v) { return (s.contentUrl = v, true); }},
      {"--realtime-url", [](DesktopSettings& s, const std::string& v) { return (s.realtimeUrl = v, true); }},
      {"--privacy-url",
       [](DesktopSettings& s, const std::string& v) { return (s.privacyPolicyUrl = v, true); }},
      {"--terms-url", [](DesktopSettings& s, const std::string& v) { return (s.termsUrl = v, true); }},
  };
  return flags;
}

}  // namespace

std::string Usage() {
  return "usage: wordward [--data DIR] [--assets DIR] [--scene NAME | --showcase] [--fullscreen]\n"
         "                [--screenshot FILE.png [--after SECONDS]] [--content-url URL] [--realtime-url "
         "URL]\n"
         "                [--privacy-url URL] [--terms-url URL] [--test-profiles] [--help]\n"
         "  --data DIR     where the game keeps its players and saves (default $XDG_DATA_HOME/wordward)\n"
         "  --assets DIR   the game's assets (default $WORDWARD_ASSETS, else the installed ones)\n"
         "  --test-profiles  offer the account screen's test profiles\n";
}

std::optional<DesktopSettings> ParseCommandLine(const std::vector<std::string>& arguments,
                                                std::string& error) {
  DesktopSettings settings;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& flag = arguments[i];
    if (flag == "--help") {
      // Parsing goes on after --help, so an unknown flag later on the line still ends in an error.
      settings.help = true;
    } else if (flag == "--showcase") {
      // Shares its field with --scene, so the later of the two on the line wins.
      settings.scene = kShowcaseScene;
    } else if (flag == "--fullscreen") {
      settings.fullscreen = true;
    } else if (flag == "--test-profiles") {
      settings.testProfiles = true;
    } else if (auto it = ValueFlags().find(flag); it != ValueFlags().end()) {
      // The next argument is taken as the value whatever it looks like: "--data --fullscreen"
      // names a folder "--fullscreen".
      if (i + 1 >= arguments.size()) {
        error = flag + " needs a value";
        return std::nullopt;
      }
      // Stepping i here keeps the loop from reading the value as a flag, and makes arguments[i]
      // the value in the message below.
      if (!it->second(settings, arguments[++i])) {
        error = "bad value for " + flag + ": '" + arguments[i] + "'";
        return std::nullopt;
      }
    } else {
      error = "unknown argument '" + flag + "'";
      return std::nullopt;
    }
  }
  // An empty --data was refused above, so empty here means the flag was not given.
  if (settings.data.empty())
    settings.data = DefaultDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  return settings;
}

std::filesystem::path DefaultDataFolder(const char* xdgDataHome, const char* home) {
  // A variable set to the empty string counts as unset; otherwise the result would be a path
  // relative to the working directory.
  if (xdgDataHome && *xdgDataHome) return std::filesystem::path(xdgDataHome) / "wordward";
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "wordward";
  return "wordward-data";
}

void ApplySettingsFile(DesktopSettings& settings, const std::string& text, const core::Log& log) {
  // With exceptions turned off, malformed text gives a discarded value, which the next test
  // catches.
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    log.Line(std::string("settings: ") + kSettingsFile + " is not a JSON object; it is ignored");
    return;
  }
  const auto fill = [&](const char* key, std::string& target) {
    // Must come first: operator[] on a const json object requires the key to exist.
    if (!json.contains(key)) return;
    // The type is checked before the target, so a number under "contentUrl" is logged even when
    // --content-url has already filled it.
    if (!json[key].is_string()) {
      log.Line(std::string("settings: ") + key + " in " + kSettingsFile + " is not a text; it is ignored");
    } else if (target.empty()) {
      target = json[key].get<std::string>();
    }
  };
  fill("contentUrl", settings.contentUrl);
  fill("realtimeUrl", settings.realtimeUrl);
  fill("privacyPolicyUrl", settings.privacyPolicyUrl);
  fill("termsUrl", settings.termsUrl);
}

}  // namespace ww::desktop
