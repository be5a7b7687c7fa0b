// The controller's side of saved games: the menu's save and load buttons, the autosave hook, and
// starting a game from a slot on top of the seat file's seating.
#include <algorithm>
#include <cmath>

#include "local_game/endgame_screen.h"
#include "local_game/gameplay_day.h"
#include "local_game/gameplay_manager.h"
#include "local_game/gameplay_screens.h"
#include "local_game/night_screens.h"
#include "local_game/save_load.h"
#include "local_game/seating_table.h"
#include "rules/deal.h"
#include "rules/night.h"

namespace ww::local_game {
namespace {

std::vector<std::string> SplitAt(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  for (std::size_t at; (at = text.find(separator)) != std::string_view::npos;) {
    pieces.emplace_back(text.substr(0, at));
    text.remove_prefix(at + separator.size());
  }
  pieces.emplace_back(text);
  return pieces;
}

}  // namespace

void GameplayManager::SaveData(bool autosave) {
  if (saveLoad_) saveLoad_->SaveData(autosave);
}

// The player is told either way, or a failed save would only come to light at the load. A saved
// game gets a passing note beside the button, so that play goes on; a failure stops it with a popup.
void GameplayManager::SaveGameButton() {
  if (saveLoad_ && saveLoad_->SaveData(false)) {
    StartSequence(ShowSaveDone());
    return;
  }
  ++saveDoneNotes_;
  screens_->saveDoneText.SetActive(false);
  ShowPopup("saveFailedHeaderString", "saveFailedString");
}

core::Sequence GameplayManager::ShowSaveDone() {
  const int note = ++saveDoneNotes_;
  screens_->saveDoneText.SetActive(true);
  co_await core::Seconds(kSaveDoneSeconds);
  if (note == saveDoneNotes_) screens_->saveDoneText.SetActive(false);
}

void GameplayManager::LoadGameButton() { screens_->loadOptions.SetActive(true); }

void GameplayManager::LoadBackButton() { screens_->loadOptions.SetActive(false); }

void GameplayManager::LoadSaveButton() {
  if (loadGame_) loadGame_->LoadSave();
}

void GameplayManager::LoadAutosaveButton() {
  if (loadGame_) loadGame_->LoadAutosave();
}

bool GameplayManager::Loading() const { return loadGame_ && loadGame_->load; }

// The slot is read and checked before anything starts, so a slot that cannot be loaded never
// leaves half a game: the setup stays as the seat file made it, with a message, and the request
// is dropped so that a restart does not run into the same slot again.
void GameplayManager::StartLoadedGame() {
  std::string refusal = "loadMissingString";
  std::optional<roster::Slot> slot = saveLoad_ ? saveLoad_->ReadChosenSlot(refusal) : std::nullopt;
  if (!slot) {
    loadGame_->load = false;
    ShowPopup("loadFailedHeaderString", refusal.c_str());
    return;
  }
  StartGame();
  if (state_.phase == rules::Phase::Setup) {
    // The start refused (a word list too short for the options says so on the setup screen).
    Log("the saved game cannot start at this table");
    loadGame_->load = false;
    return;
  }
  StartSequence(ApplySavedGame(std::move(*slot)));
}

// The records of the players just seated start in the next frame, which sets their life flags
// afresh; the slot goes on top of that.
core::Sequence GameplayManager::ApplySavedGame(roster::Slot slot) {
  co_await core::NextFrame();
  saveLoad_->LoadData(slot);
  rules::NumberTeamMembers(state_);
  ResumeMeeting();
  ResumeWriting();
  ResumeOpenChoice();
  ResumeNightChoice();
  ResumeVoteSummary();
  ResumeMagnifiedButtons();
}

// What the slot does not keep but its flags tell: the role screen is skipped from the first night
// on, and a meeting on screen shows the player whose turn it is, with that player's role.
void GameplayManager::ResumeMeeting() {
  skipRoleScreen = !state_.day() || state_.dayNum > 1;
  if (!screens_->playerMeeting.activeSelf || state_.playerTurn >= static_cast<int>(nightOrder.size())) return;
  const Player& player = *nightOrder[static_cast<std::size_t>(state_.playerTurn)];
  FillMeeting(player);
  PrepareRoleScreen(player);
}

// The writing time left is not in the slot: a writing loaded from it goes on as after the timer
// ran out, until the finalize button ends it.
void GameplayManager::ResumeWriting() {
  if (!state_.writeWordsBool()) return;
  DayScreen& d = *dayScreen_;
  timerActive = false;
  time = 0;
  d.timerText.text = std::to_string(std::lround(time));
  d.timerText.SetActive(true);
  d.timerSkipButton.SetActive(true);
  d.skipButtonText.text = Text("finalizeWordsString");
}

// The token held in an open victim choice or partner guess is the pick that a tap on another
// token replaces, as if it had just been tapped.
void GameplayManager::ResumeOpenChoice() {
  if (!seating_ || (!state_.markForKill && !state_.nightGuessBool)) return;
  for (Player* player : nightOrder) {
    if (state_.markForKill ? player->state().marked3 : player->state().cultGuess)
      seating_->RememberPick(*player);
  }
}

// The slot keeps whether the night's buttons can be pressed, not which of them are shown, nor that
// a swap partner is being chosen: the night player's side and the panel on screen tell. The swap
// partner tapped before the save is not kept either, so the swap is open again with no pick.
void GameplayManager::ResumeNightChoice() {
  const Player* player = NightPlayer();
  if (state_.day() || !player) return;
  const NightScreens& n = *night_;
  if (!n.nightGuess.activeSelf && !n.nightGuessCultResponse.activeSelf && !n.saneFunnySwap.activeSelf) return;
  ShowNightConfirm(*player);
  ShowCover(*player, kWhiteCover);
  // A victim choice lets its chooser pick himself when the WILD may shock themselves.
  if (state_.markForKill && state_.options.cultistsCanKillThemselves) ShowMarker(player->cover, false);
  if (!n.saneFunnySwap.activeSelf) return;
  rules::OpenSwapChoice(state_);
  OpenFunnySwap();
}

// The magnified view's button groups are not in the slot: the vote's from the revealed words to the
// end of the day's vote, the sudden death's while it lasts.
void GameplayManager::ResumeMagnifiedButtons() {
  EndgameScreen& e = *endgame_;
  e.magnifyDayVoteButtons.SetActive(state_.day() && !state_.suddenDeathBool() &&
                                    (e.voting.activeSelf || e.voteSummary.activeSelf));
  e.magnifySuddenDeathButtons.SetActive(state_.suddenDeathBool());
}

// How many players the vote summary on screen names is not in the slot, but its text is: the
// names joined by ", " before the summary's ending. Its OK then goes back to the same day's vote
// after a shock of several players, as it would have before the save.
void GameplayManager::ResumeVoteSummary() {
  if (!dayScreen_->voteSummary.activeSelf) return;
  std::string names = dayScreen_->voteSummaryText.text;
  for (const char* ending : {"dayVotingSummaryString1", "dayVotingSummaryString2"}) {
    const std::string& text = Text(ending);
    if (!text.empty() && names.ends_with(text)) {
      names.resize(names.size() - text.size());
      break;
    }
  }
  state_.shockedInVote = 0;
  for (const std::string& name : SplitAt(names, ", ")) {
    state_.shockedInVote +=
        static_cast<std::size_t>(std::count_if(players.begin(), players.end(), [&](const Player* p) {
          return !p->state().alive && p->state().playerName == name;
        }));
  }
}

}  // namespace ww::local_game
