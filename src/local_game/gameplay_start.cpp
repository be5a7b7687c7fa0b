// The start of a game: secret words, roles, the night order and the seams the ward fills in.
#include <algorithm>

#include "local_game/gameplay_manager.h"
#include "local_game/gameplay_screens.h"
#include "local_game/rules.h"
#include "local_game/seating_table.h"
#include "local_game/snap_point.h"
#include "platform/core/app.h"

namespace ww::local_game {

void GameplayManager::StartGame() {
  // Never a game with a token off its seat, nor one that would draw from a list too short for it.
  if (!AllPlayersSeated() || !CheckWordList() || players.size() < 3) return;
  EnterPhase(rules::Phase::CommonWord);
  Screens& s = *screens_;
  for (ui::Widget* button : {&s.zoomWordsButton, &s.sceneViewButton, &s.normalViewButton, &s.saveGameButton})
    button->SetActive(true);
  if (seating_) seating_->FreezeSeatingList();
  SetSecretWords();
  state_.playerTurn = 0;
  DealRoles();
  BuildNightOrder();
  SavePositions();
  if (seating_) seating_->HideSeatingList();
  CreateCharacters();
  // A saved game keeps its common words and is not written again until its next step.
  if (Loading()) return;
  ChangeCommonWord();
  SaveData(true);
  NumberTeamMembers();
  StartWakeUpAnimation();
}

void GameplayManager::SetSecretWords() {
  state_.drawnWords.clear();
  for (int team = 1; team <= state_.options.numberOfCults; ++team) {
    auto word = DrawWord(state_.words, app().random(), state_.drawnWords);
    if (!word) {
      Log("the word list ran out while drawing secret words");
      return;
    }
    state_.secretWords.push_back(*word);
    state_.cultistsGuesses.push_back(0);
    state_.badOrientations.push_back(*word);
    state_.badOrientations.push_back(*word);
  }
}

void GameplayManager::DealRoles() {
  auto& random = app().random();
  state_.playerNums.clear();
  state_.badPlayers.clear();
  for (int p = 0; p < static_cast<int>(players.size()); ++p) state_.playerNums.push_back(p);
  // Each secret word lies twice in the bag, so the WILD players pair up at random, two per word.
  const std::size_t wild = std::min(state_.badOrientations.size(), players.size());
  for (std::size_t i = 0; i < wild; ++i) {
    const int j = random.Index(static_cast<int>(state_.playerNums.size()));
    state_.badPlayers.push_back(state_.playerNums[static_cast<std::size_t>(j)]);
    state_.playerNums.erase(state_.playerNums.begin() + j);
  }
  for (int p = 0; p < static_cast<int>(players.size()); ++p) {
    Player& player = *players[static_cast<std::size_t>(p)];
    if (std::find(state_.badPlayers.begin(), state_.badPlayers.end(), p) == state_.badPlayers.end()) {
      player.state().goodOrientation = true;
      player.state().orientation = state_.goodOrientations.front();
      continue;
    }
    const int r = random.Index(static_cast<int>(state_.badOrientations.size()));
    player.state().goodOrientation = false;
    player.state().orientation = state_.badOrientations[static_cast<std::size_t>(r)];
    const auto team =
        std::find(state_.secretWords.begin(), state_.secretWords.end(), player.state().orientation);
    player.state().cultNumber = static_cast<int>(team - state_.secretWords.begin()) + 1;
    state_.badOrientations.erase(state_.badOrientations.begin() + r);
  }
}

void GameplayManager::BuildNightOrder() {
  std::vector<int> seats;
  for (const Player* player : players) seats.push_back(player->currentSeat->Position());
  state_.nightOrder.clear();
  for (std::size_t index : NightOrder(seats))
    state_.nightOrder.push_back(static_cast<rules::PlayerIndex>(index));
  ViewNightOrder();
}

void GameplayManager::NumberTeamMembers() {
  for (int team = 1; team <= state_.options.numberOfCults; ++team) {
    int place = 0;
    for (Player* player : nightOrder) {
      if (player->state().cultNumber == team) player->state().playerNumInCult = ++place;
    }
  }
}

// The ward's characters are created here, one per player of the night order, once the ward has
// them; until then the table plays without.
void GameplayManager::CreateCharacters() {}

// The characters' waking up starts here once the ward has characters.
void GameplayManager::StartWakeUpAnimation() {}

}  // namespace ww::local_game
