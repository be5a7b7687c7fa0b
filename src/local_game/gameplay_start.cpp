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
  if (!AllPlayersSeated() || !CheckWordList()) return;
  movePlayers = false;
  Screens& s = *screens_;
  for (ui::Widget* button : {&s.zoomWordsButton, &s.sceneViewButton, &s.normalViewButton, &s.saveGameButton})
    button->SetActive(true);
  if (seating_) seating_->FreezeSeatingList();
  SetSecretWords();
  playerTurn = 0;
  if (players.size() < 3) return;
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
  drawnWords_.clear();
  for (int team = 1; team <= numberOfCults; ++team) {
    auto word = DrawWord(words, app().random(), drawnWords_);
    if (!word) {
      Log("the word list ran out while drawing secret words");
      return;
    }
    secretWords.push_back(*word);
    cultistsGuesses.push_back(0);
    badOrientations.push_back(*word);
    badOrientations.push_back(*word);
  }
}

void GameplayManager::DealRoles() {
  auto& random = app().random();
  playerNums.clear();
  badPlayers.clear();
  for (int p = 0; p < static_cast<int>(players.size()); ++p) playerNums.push_back(p);
  // Each secret word lies twice in the bag, so the WILD players pair up at random, two per word.
  const std::size_t wild = std::min(badOrientations.size(), players.size());
  for (std::size_t i = 0; i < wild; ++i) {
    const int j = random.Index(static_cast<int>(playerNums.size()));
    badPlayers.push_back(playerNums[static_cast<std::size_t>(j)]);
    playerNums.erase(playerNums.begin() + j);
  }
  for (int p = 0; p < static_cast<int>(players.size()); ++p) {
    Player& player = *players[static_cast<std::size_t>(p)];
    if (std::find(badPlayers.begin(), badPlayers.end(), p) == badPlayers.end()) {
      player.goodOrientation = true;
      player.orientation = goodOrientations.front();
      continue;
    }
    const int r = random.Index(static_cast<int>(badOrientations.size()));
    player.goodOrientation = false;
    player.orientation = badOrientations[static_cast<std::size_t>(r)];
    const auto team = std::find(secretWords.begin(), secretWords.end(), player.orientation);
    player.cultNumber = static_cast<int>(team - secretWords.begin()) + 1;
    badOrientations.erase(badOrientations.begin() + r);
  }
}

void GameplayManager::BuildNightOrder() {
  std::vector<int> seats;
  for (const Player* player : players) seats.push_back(player->currentSeat->Position());
  nightOrder.clear();
  for (std::size_t index : NightOrder(seats)) nightOrder.push_back(players[index]);
}

void GameplayManager::NumberTeamMembers() {
  for (int team = 1; team <= numberOfCults; ++team) {
    int place = 0;
    for (Player* player : nightOrder) {
      if (player->cultNumber == team) player->playerNumInCult = ++place;
    }
  }
}

// The ward's characters are created here, one per player of the night order, once the ward has
// them; until then the table plays without.
void GameplayManager::CreateCharacters() {}

// The characters' waking up starts here once the ward has characters.
void GameplayManager::StartWakeUpAnimation() {}

}  // namespace ww::local_game
