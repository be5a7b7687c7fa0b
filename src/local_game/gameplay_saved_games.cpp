// The controller's side of saved games: the menu's save and load buttons, the autosave hook, and
// starting a game from a slot on top of the seat file's seating.
#include "local_game/gameplay_manager.h"
#include "local_game/gameplay_screens.h"
#include "local_game/save_load.h"
#include "local_game/seating_table.h"

namespace ww::local_game {

void GameplayManager::SaveData(bool autosave) {
  if (saveLoad_) saveLoad_->SaveData(autosave);
}

void GameplayManager::SaveGameButton() { SaveData(false); }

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
  movePlayers = false;
  StartGame();
  if (nightOrder.size() != players.size()) {
    // The start refused (a word list too short for the options says so on the setup screen).
    Log("the saved game cannot start at this table");
    movePlayers = true;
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
  NumberTeamMembers();
  ResumeMeeting();
  ResumeOpenChoice();
}

// What the slot does not keep but its flags tell: the role screen is skipped from the first night
// on, and a meeting on screen shows the player whose turn it is, with that player's role.
void GameplayManager::ResumeMeeting() {
  skipRoleScreen = !day || dayNum > 1;
  if (!screens_->playerMeeting.activeSelf || playerTurn >= static_cast<int>(nightOrder.size())) return;
  const Player& player = *nightOrder[static_cast<std::size_t>(playerTurn)];
  FillMeeting(player);
  PrepareRoleScreen(player);
}

// The token held in an open victim choice or partner guess is the pick that a tap on another
// token replaces, as if it had just been tapped.
void GameplayManager::ResumeOpenChoice() {
  if (!seating_ || (!markForKill && !nightGuessBool)) return;
  for (Player* player : nightOrder) {
    if (markForKill ? player->marked3 : player->cultGuess) seating_->RememberPick(*player);
  }
}

}  // namespace ww::local_game
