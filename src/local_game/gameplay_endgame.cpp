// The endgame: the wins, the sudden death and the game summary.
#include "local_game/gameplay_manager.h"
#include "local_game/gameplay_screens.h"

namespace ww::local_game {

bool GameplayManager::AllWildsShocked() const {
  for (const Player* player : nightOrder) {
    if (player->alive && !player->goodOrientation) return false;
  }
  return true;
}

void GameplayManager::SaneTeamWins() {
  Log("the SANE team wins");
  GameEnd(true);
}

void GameplayManager::WildTeamWins(const Player& member) {
  Log("the WILD team of " + member.orientation + " wins");
  GameEnd(false);
}

void GameplayManager::EveryoneLoses() {
  Log("everyone loses");
  GameEnd(true);
}

void GameplayManager::LastPlayerSideWins() {
  for (const Player* player : nightOrder) {
    if (!player->alive) continue;
    if (player->goodOrientation) {
      SaneTeamWins();
    } else {
      WildTeamWins(*player);
    }
    return;
  }
}

void GameplayManager::BeginSuddenDeath(bool afterShock) {
  Log(afterShock ? "the sudden death begins after a shock" : "the sudden death begins");
  suddenDeathBool = true;
  killPlayers = false;
  nightGuessBool = false;
  markForKill = false;
  canvas_.Require<ui::Widget>("suddenDeath").SetActive(true);
}

void GameplayManager::GameEnd(bool good) {
  Log(good ? "game end: SANE or nobody" : "game end: WILD");
  suddenDeathBool = false;
  canvas_.Require<ui::Widget>("suddenDeath").SetActive(false);
  canvas_.Require<ui::Widget>("gameSummary").SetActive(true);
}

// The ward's characters act these out; until they exist the phase goes on at once.
void GameplayManager::StartDayLynchSequence() {}
void GameplayManager::StartNightKillSequence() {}
void GameplayManager::StartSuddenDeathSequence(bool /*panic*/) {}

}  // namespace ww::local_game
