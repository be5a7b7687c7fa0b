// The start of a game: secret words, roles, the night order and the seams the ward fills in.
#include "local_game/gameplay_manager.h"
#include "local_game/gameplay_screens.h"
#include "local_game/seating_table.h"
#include "local_game/snap_point.h"
#include "platform/core/app.h"
#include "rules/deal.h"

namespace ww::local_game {

void GameplayManager::StartGame() {
  // Never a game with a token off its seat, nor one that would draw from a list too short for it.
  if (!AllPlayersSeated() || !CheckWordList() || players.size() < 3) return;
  Screens& s = *screens_;
  for (ui::Widget* button : {&s.zoomWordsButton, &s.sceneViewButton, &s.normalViewButton, &s.saveGameButton})
    button->SetActive(true);
  if (seating_) seating_->FreezeSeatingList();
  std::vector<int> seats;
  for (const Player* player : players) seats.push_back(player->currentSeat->Position());
  if (!rules::StartGame(state_, app().random(), seats))
    Log("the word list ran out while drawing secret words");
  ViewNightOrder();
  SavePositions();
  if (seating_) seating_->HideSeatingList();
  CreateCharacters();
  // A saved game keeps its common words and is not written again until its next step.
  if (Loading()) return;
  ChangeCommonWord();
  SaveData(true);
  rules::NumberTeamMembers(state_);
  StartWakeUpAnimation();
}

// The ward's characters are created here, one per player of the night order, once the ward has
// them; until then the table plays without.
void GameplayManager::CreateCharacters() {}

// The characters' waking up starts here once the ward has characters.
void GameplayManager::StartWakeUpAnimation() {}

}  // namespace ww::local_game
