// The settings panel's two selectors and the preference keys behind them.
#include "front_end/settings.h"

#include "platform/core/app.h"
#include "platform/services/prefs.h"
#include "text/dictionary/dictionary_table.h"

namespace ww::front_end {
namespace {

bool IsOption(const ui::Dropdown& selector, int position) {
  return position >= 0 && position < static_cast<int>(selector.options.size());
}

}  // namespace

Settings::Settings(ui::Canvas& canvas, text::Localization& localization)
    : localization_(localization),
      languageSelector_(canvas.Require<ui::Dropdown>("languageSelector")),
      numberOfCults_(canvas.Require<ui::Dropdown>("numberOfCults")) {
  languageSelector_.options.assign(text::kDictionaryNames.begin(), text::kDictionaryNames.end());
  numberOfCults_.options = {"1", "2", "3", "4", "5", "6"};
}

void Settings::Start() {
  auto& prefs = app().Get<services::Prefs>();
  // A stored value outside the options (a damaged store) leaves the selector at its first option.
  if (prefs.HasKey("language")) {
    languageNum = prefs.GetInt("language");
    if (IsOption(languageSelector_, languageNum)) languageSelector_.value = languageNum;
  }
  if (prefs.HasKey("cultsNumber")) {
    cultsNum = prefs.GetInt("cultsNumber");
    if (IsOption(numberOfCults_, cultsNum - 1)) numberOfCults_.value = cultsNum - 1;
  } else {
    cultsNum = 1;
    prefs.SetInt("cultsNumber", 1);
    numberOfCults_.value = 0;
  }
  // Bound only now, so that showing the stored choices above does not count as a change.
  languageSelector_.onValueChanged.push_back([this](int) { ChangeLanguage(); });
  numberOfCults_.onValueChanged.push_back([this](int) { NumberOfCults(); });
}

void Settings::ChangeLanguage() {
  languageNum = languageSelector_.value;
  app().Get<services::Prefs>().SetInt("language", languageNum);
  localization_.LoadLanguage();
}

void Settings::NumberOfCults() {
  cultsNum = numberOfCults_.value + 1;
  app().Get<services::Prefs>().SetInt("cultsNumber", cultsNum);
}

void Settings::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  fields.Add("languageNum", languageNum).Add("cultsNum", cultsNum);
}

}  // namespace ww::front_end
