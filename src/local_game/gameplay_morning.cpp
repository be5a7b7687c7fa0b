// The morning after the night report: the extra-IQ rescue, then a win, the sudden death, a day with
// words, or, once every living WILD team has recognised itself, a day that goes straight to the vote.
#include "local_game/gameplay_day.h"
#include "local_game/gameplay_screens.h"
#include "local_game/night_rules.h"
#include "local_game/night_screens.h"

namespace ww::local_game {

void GameplayManager::CultistsAttemptSummaryOkButton() {
  if (gameEnded) {
    SaneTeamWins();
    return;
  }
  RescueFunniestPlayer();
  if (AllWildsShocked()) {
    SaneTeamWins();
    return;
  }
  const bool recognised = AllCultistsIdentified();
  const MorningFacts facts{recognised, LivingPlayers(), static_cast<int>(nightOrder.size()), dayNum};
  if (recognised) OpenDayVoteMorning();
  switch (NextMorning(facts)) {
    case Morning::LastPlayerDecides:
      LastPlayerSideWins();
      return;
    case Morning::DayWithWordsNoKills:
      cantKill = true;
      SaveData(true);
      AdvanceDay();
      StartLaterDay();
      return;
    case Morning::DayWithWords:
      AdvanceDay();
      StartLaterDay();
      break;
    case Morning::SuddenDeath:
      BeginSuddenDeath(false);
      break;
    case Morning::DayVote:
      StartDayVoteMorning();
      break;
  }
  SaveData(true);
}

void GameplayManager::RescueFunniestPlayer() {
  if (!RescuesFunniestPlayer()) return;
  Player& rescued = *funniestPlayer;
  ShowMarker(rescued.shocked, false);
  rescued.alive = true;
  rescued.funniestPlayerPowerUsed = 1;
}

int GameplayManager::LivingPlayers() const {
  int living = 0;
  for (const Player* player : nightOrder) living += player->alive ? 1 : 0;
  return living;
}

// From the third day on the dead no longer take night turns.
void GameplayManager::AdvanceDay() {
  ++dayNum;
  if (dayNum <= 2) return;
  for (Player* player : nightOrder) {
    if (!player->alive) player->skipPlayer = true;
  }
}

// Every living team has found itself: no more words, the vote is open.
void GameplayManager::OpenDayVoteMorning() {
  NightScreens& n = *night_;
  movePlayers = false;
  killPlayers = true;
  n.writeWords.SetActive(false);
  screens_->startUp.SetActive(false);
  n.voting.SetActive(true);
  dayScreen_->magnifyDayVoteButtons.SetActive(true);
  n.nightGuess.SetActive(false);
  n.nightGuessCultResponse.SetActive(false);
  nightGuessBool = false;
  for (Player* token : nightOrder) ShowMarker(token->status, false);
  CoverTheDead();
}

void GameplayManager::StartDayVoteMorning() {
  NightScreens& n = *night_;
  AdvanceDay();
  ClearSelection();
  SetVoteButtons(0);
  n.cultistsGuessSummary.SetActive(false);
  screens_->playerMeeting.SetActive(false);
  playerTurn = 0;
  day = true;
  if (!sameCommonWord) SetWord();
  failedAccusations = 0;
}

}  // namespace ww::local_game
