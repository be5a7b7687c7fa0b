// The setup screen: the options and their stored choices, the start-up sequence, the word list
// and the start button.
#include <algorithm>

#include "local_game/gameplay_manager.h"
#include "local_game/gameplay_screens.h"
#include "local_game/seating_table.h"
#include "local_game/word_list.h"
#include "platform/core/app.h"
#include "platform/services/prefs.h"
#include "platform/services/storage.h"
#include "rules/deal.h"
#include "text/dictionary/dictionary_table.h"

namespace ww::local_game {
namespace {

// The position in this list is the power's number: it is the selector's index, the value kept in
// the options and the one stored under "FunniestPlayerPower". Reordering the entries would change
// the meaning of choices already stored.
constexpr const char* kPowerStrings[] = {
    "funniestPlayerPowerNoPowerString", "funniestPlayerPowerNightChanceString",
    "funniestPlayerPowerExtraIQString", "funniestPlayerPowerFunnySwapString"};

services::Prefs& PrefsOf(const core::Behaviour& behaviour) { return behaviour.app().Get<services::Prefs>(); }

// Writes a caption in place and grows the list only when the index is past its end, so captions
// can be written again without adding entries. Entries at other indices keep their text.
void SetOption(ui::Dropdown& dropdown, std::size_t index, const std::string& caption) {
  if (dropdown.options.size() <= index) dropdown.options.resize(index + 1);
  dropdown.options[index] = caption;
}

}  // namespace

// The selector counts from 0 and the option from 1, so index 0 means one team. SetStartUp then
// derives what hangs on the number: the minimum of players, the start button and the word list
// warning.
void GameplayManager::NumberOfCults() {
  state_.options.numberOfCults = screens_->numberOfCultsDropdown.value + 1;
  PrefsOf(*this).SetInt("cultsNumber", state_.options.numberOfCults);
  SetStartUp();
}

// The difficulty is also the number of common words CheckWordList asks for, so the warning has to
// be worked out again after a change.
void GameplayManager::Difficulty() {
  state_.options.difficulty = screens_->difficultyDropdown.value + 1;
  PrefsOf(*this).SetInt("Difficulty", state_.options.difficulty);
  CheckWordList();
}

// Index 0 of the selector is "same word", which is stored as 1; index 1 is stored as 0.
// ReadCommonWordAndPower turns this round again.
void GameplayManager::CommonWordSettings() {
  state_.options.sameCommonWord = screens_->commonWordDropdown.value == 0;
  PrefsOf(*this).SetInt("SameCommonWord", state_.options.sameCommonWord ? 1 : 0);
}

void GameplayManager::FunniestPlayerPower() {
  state_.options.funniestPlayerPower = screens_->funniestPlayerPowerDropdown.value;
  PrefsOf(*this).SetInt("FunniestPlayerPower", state_.options.funniestPlayerPower);
}

// Unlike the selectors' choices this one is not stored: ReadOptions switches it on at each
// start-up.
void GameplayManager::CultistsCanKillThemselves() {
  state_.options.cultistsCanKillThemselves = screens_->cultistsCanKillThemselvesToggle.isOn;
}

// The choice has to be stored before ReadWords, which takes the dictionary from the preferences
// and not from languageNum.
void GameplayManager::ChangeLanguage() {
  languageNum = screens_->languageSelector.value;
  PrefsOf(*this).SetInt("language", languageNum);
  if (localization_) localization_->LoadLanguage();
  ReadWords();
}

// With nothing stored, languageNum and the selector stay as they are. A stored number without an
// entry in the selector still goes into languageNum, but the selector does not move.
void GameplayManager::ReadDictionaryChoice() {
  auto& prefs = PrefsOf(*this);
  if (!prefs.HasKey("language")) return;
  languageNum = prefs.GetInt("language");
  if (languageNum >= 0 && languageNum < static_cast<int>(screens_->languageSelector.options.size())) {
    screens_->languageSelector.value = languageNum;
  }
}

// The old words go first, so a dictionary that cannot be read leaves an empty list and a count of
// 0. The list counts as read even then, which lets CheckWordList show its warning.
void GameplayManager::ReadWords() {
  state_.words.clear();
  const int dictionary = PrefsOf(*this).GetInt("language", 0);
  const std::string file = "/Dictionaries/" + std::string(text::DictionaryName(dictionary)) + ".txt";
  if (const auto list = app().Get<services::Storage>().Read(file))
    state_.words = DrawableWords(text::SplitWordList(*list));
  distinctWords_ = rules::DistinctWords(state_.words);
  wordsRead_ = true;
  CheckWordList();
}

// Shows or hides the warning and also returns the result. One team at difficulty 2 needs 1 + 2 = 3
// words, and exactly 3 are enough. The count is of distinct words, so a repeated word does not
// help.
bool GameplayManager::CheckWordList() {
  // The start needs a secret word per team and the common words, all different.
  const auto needed = static_cast<std::size_t>(rules::ValidTeams(state_.options.numberOfCults) +
                                               std::max(state_.options.difficulty, 0));
  const bool enough = distinctWords_ >= needed;
  // Until the list is read there is nothing to warn about yet.
  screens_->wordListTooShortText.SetActive(wordsRead_ && !enough);
  return enough;
}

// Waits for the texts, then goes from the language to the words, the seats and the options.
// ReadOptions must precede SetStartUp, which works from the number of teams it sets, and loadGame_
// must be found before Loading() is asked at the end.
core::Sequence GameplayManager::StartUpSequence() {
  core::Until loaded([this] { return localization_ == nullptr || localization_->loaded; });
  co_await loaded;
  // The first loading of texts may have stored the dictionary the device's language suggests.
  ReadDictionaryChoice();
  ReadWords();
  LoadPositions();
  loadGame_ = app().FindAs<roster::LoadGame>(roster::LoadGame::kObjectName);
  state_.failedAccusations = 0;
  state_.nightGuessBool = false;
  state_.dayNum = 1;
  ReadOptions();
  SetStartUp();
  auto& prefs = PrefsOf(*this);
  // The key is written as soon as the popup has been shown, so later start-ups with the same
  // preferences skip it.
  if (!prefs.HasKey("welcome")) {
    ShowPopup("welcomeScreenPopupHeaderString", "welcomeScreenPopupContentString");
    prefs.SetInt("welcome", 1);
  }
  // The seat file is read at once here, so a saved game starts once the options are in place.
  if (Loading()) StartLoadedGame();
}

void GameplayManager::ReadOptions() {
  // A stored 0, or a number of teams the selector does not offer, plays with one team.
  state_.options.numberOfCults = rules::ValidTeams(PrefsOf(*this).GetInt("cultsNumber", 0));
  state_.options.cultistsCanKillThemselves = true;
  WriteSelectorCaptions();
  ReadDifficulty();
}

// When nothing is stored, 1 is written first and then read back. A stored 2 selects index 1; a
// difficulty of 0 has no entry, so the selector is left alone.
void GameplayManager::ReadDifficulty() {
  auto& prefs = PrefsOf(*this);
  auto& selector = screens_->difficultyDropdown;
  if (!prefs.HasKey("Difficulty")) prefs.SetInt("Difficulty", 1);
  const int stored = prefs.GetInt("Difficulty");
  // Any other stored value leaves no common word to draw; the selector only stores 1 or 2.
  state_.options.difficulty = stored == 1 || stored == 2 ? stored : 0;
  if (state_.options.difficulty != 0) selector.value = state_.options.difficulty - 1;
}

void GameplayManager::WriteSelectorCaptions() {
  auto& teams = screens_->numberOfCultsDropdown;
  for (int k = 0; k < rules::kMaximumTeams; ++k) {
    SetOption(teams, static_cast<std::size_t>(k),
              std::to_string(k + 1) + Text("minimumPlayersString1") +
                  std::to_string(rules::MinimumPlayers(k + 1)) + Text("minimumPlayersString2"));
  }
  SetOption(screens_->difficultyDropdown, 0, "1 " + Text("recommendedString"));
  SetOption(screens_->commonWordDropdown, 0, Text("sameCommonWordString"));
  SetOption(screens_->commonWordDropdown, 1, Text("differentCommonWordString"));
  for (std::size_t power = 0; power < std::size(kPowerStrings); ++power) {
    SetOption(screens_->funniestPlayerPowerDropdown, power, Text(kPowerStrings[power]));
  }
}

// The number of teams is made valid first, because the selector's index and the minimum of players
// come from it. RefreshStartButton compares with that minimum, so it must run after it is set.
void GameplayManager::SetStartUp() {
  state_.options.numberOfCults = rules::ValidTeams(state_.options.numberOfCults);
  state_.options.numberOfMinimumPlayers = rules::MinimumPlayers(state_.options.numberOfCults);
  screens_->numberOfCultsDropdown.value = state_.options.numberOfCults - 1;
  WriteSelectorCaptions();
  screens_->startUpText.text = Text("dragAndDropPlayersString");
  LabelNightButtons();
  ReadCommonWordAndPower();
  RefreshStartButton();
  CheckWordList();
}

void GameplayManager::LabelNightButtons() {
  for (ui::Button* button : screens_->pickPlayerButtons) CaptionOf(*button).text = Text("pickPlayerString");
  screens_->saneFunnySwapText.text = Text("pickPlayerToFunnySwapString");
}

// A stored value the selector does not offer leaves the option as it is.
void GameplayManager::ReadCommonWordAndPower() {
  // Without stored values the defaults are the same common word and power 0. The range 0 to 3
  // matches the indices of kPowerStrings and must grow with it.
  auto& prefs = PrefsOf(*this);
  const int same = prefs.GetInt("SameCommonWord", 1);
  if (same == 0 || same == 1) {
    state_.options.sameCommonWord = same == 1;
    screens_->commonWordDropdown.value = same == 1 ? 0 : 1;
  }
  const int power = prefs.GetInt("FunniestPlayerPower", 0);
  if (power >= 0 && power <= 3) {
    state_.options.funniestPlayerPower = power;
    screens_->funniestPlayerPowerDropdown.value = power;
  }
}

// Only the number of players counts here, and exactly the minimum is enough. Neither the seats nor
// the word list hold the button back.
void GameplayManager::RefreshStartButton() {
  screens_->letsGoButton.interactable =
      static_cast<int>(players.size()) >= state_.options.numberOfMinimumPlayers;
}

// Also true when there are no players at all.
bool GameplayManager::AllPlayersSeated() const {
  return std::all_of(players.begin(), players.end(),
                     [](const Player* p) { return p->currentSeat != nullptr; });
}

void GameplayManager::SavePositions() {
  if (seating_) seating_->SavePositions();
}

// During start-up this runs before the options are read, so the button is judged by the minimum
// held at that moment; SetStartUp judges it again afterwards.
void GameplayManager::LoadPositions() {
  if (seating_) seating_->LoadPositions();
  RefreshStartButton();
}

}  // namespace ww::local_game
