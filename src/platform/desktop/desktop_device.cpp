// Language names are the ones the game's dictionaries and interface use.
#include "platform/desktop/desktop_device.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "platform/headless/device_identifier.h"

namespace ww::desktop {
namespace {

// Codes are lower case, as LanguageName folds its input before comparing, and several codes may
// share a name. Keep the array size equal to the number of rows: a larger size adds blank pairs at
// the end, and an empty code would then match one and give an empty name instead of English.
constexpr std::array<std::pair<std::string_view, std::string_view>, 57> kLanguages{{
    {"af", "Afrikaans"},   {"sq", "Albanian"},      {"ar", "Arabic"},        {"hy", "Armenian"},
    {"az", "Azerbaijani"}, {"eu", "Basque"},        {"be", "Belarusian"},    {"bg", "Bulgarian"},
    {"ca", "Catalan"},     {"zh", "Chinese"},       {"cs", "Czech"},         {"da", "Danish"},
    {"nl", "Dutch"},       {"en", "English"},       {"eo", "Esperanto"},     {"et", "Estonian"},
    {"fil", "Filipino"},   {"tl", "Filipino"},      {"fi", "Finnish"},       {"fr", "French"},
    {"de", "German"},      {"el", "Greek"},         {"he", "Hebrew"},        {"iw", "Hebrew"},
    {"hi", "Hindi"},       {"hu", "Hungarian"},     {"is", "Icelandic"},     {"id", "Indonesian"},
    {"it", "Italian"},     {"ja", "Japanese"},      {"ko", "Korean"},        {"la", "Latin"},
    {"lv", "Latvian"},     {"lt", "Lithuanian"},    {"ms", "Malay"},         {"nb", "Norwegian"},
    {"nn", "Norwegian"},   {"no", "Norwegian"},     {"fa", "Persian"},       {"pl", "Polish"},
    {"pt", "Portuguese"},  {"pa", "Punjabi"},       {"ro", "Romanian"},      {"ru", "Russian"},
    {"sm", "Samoan"},      {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"sk", "Slovak"},
    {"sl", "Slovenian"},   {"es", "Spanish"},       {"sv", "Swedish"},       {"ta", "Tamil"},
    {"te", "Telugu"},      {"th", "Thai"},          {"tr", "Turkish"},       {"uk", "Ukrainian"},
    {"ur", "Urdu"},
}};

std::string PreferredLocale() {
  std::string locale;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    if (locales[0].language) locale = locales[0].language;
    // The language has been copied into the string by now; the list and its strings are released
    // together.
    SDL_free(locales);
  }
  // The environment is used only when SDL gave no language. The first variable that is not empty
  // wins, since locale is no longer empty for those after it.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (locale.empty() && value && *value) locale = value;
  }
  return locale;
}

}  // namespace

std::string LanguageName(std::string_view locale) {
  std::string code;
  for (char c : locale) {
    // Only the leading letters count: "hu_HU.UTF-8" gives "hu", while "C.UTF-8" gives "c", which
    // is not in the table and ends up as English.
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  for (const auto& [known, name] : kLanguages) {
    if (known == code) return std::string(name);
  }
  return "English";
}

DesktopDevice::DesktopDevice(std::filesystem::path dataRoot, const core::Log& log)
    : dataRoot_(std::move(dataRoot)), log_(log) {}

float DesktopDevice::BatteryLevel() const {
  int percent = -1;
  const SDL_PowerState state = SDL_GetPowerInfo(nullptr, &percent);
  const bool battery = state == SDL_POWERSTATE_ON_BATTERY || state == SDL_POWERSTATE_CHARGING ||
                       state == SDL_POWERSTATE_CHARGED;
  // A machine on mains without a battery, an unknown state and a battery whose charge SDL cannot
  // tell all report unknown. Otherwise 50 percent becomes 0.5.
  if (!battery || percent < 0) return kBatteryUnknown;
  return std::min(static_cast<float>(percent) / 100.0f, 1.0f);
}

std::string DesktopDevice::DeviceIdentifier() {
  // Loaded on the first call and then kept. A failure is not remembered: the caller gets an empty
  // string, and the next call tries and logs again.
  if (!identifier_) {
    identifier_ = headless::LoadOrCreateDeviceIdentifier(dataRoot_);
    if (!identifier_) {
      log_.Line("device: no identifier could be made or kept in " + dataRoot_.string());
      return {};
    }
  }
  return *identifier_;
}

std::string DesktopDevice::SystemLanguage() const { return LanguageName(PreferredLocale()); }

void DesktopDevice::SetKeepAwake(bool keepAwake) {
  // KeepAwake reports this request, not the state SDL is in.
  keepAwake_ = keepAwake;
  if (keepAwake) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

}  // namespace ww::desktop
