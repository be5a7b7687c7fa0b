// The morning after the night report: the extra-IQ rescue, then a win, the sudden death, a day with
// words, or, once every living WILD team has recognised itself, a day that goes straight to the vote.
#include "local_game/gameplay_day.h"
#include "local_game/gameplay_screens.h"
#include "local_game/night_screens.h"
#include "rules/morning.h"

namespace ww::local_game {

void GameplayManager::CultistsAttemptSummaryOkButton() {
  if (state_.gameEnded) {
    SaneTeamWins();
    return;
  }
  RescueFunniestPlayer();
  if (AllWildsShocked()) {
    SaneTeamWins();
    return;
  }
  const bool recognised = AllCultistsIdentified();
  const rules::MorningFacts facts{recognised, LivingPlayers(), static_cast<int>(nightOrder.size()),
                                  state_.dayNum};
  if (recognised) OpenDayVoteMorning();
  switch (rules::NextMorning(facts)) {
    case rules::Morning::LastPlayerDecides:
      LastPlayerSideWins();
      return;
    case rules::Morning::DayWithWordsNoKills:
      state_.cantKill = true;
      SaveData(true);
      AdvanceDay();
      StartLaterDay();
      return;
    case rules::Morning::DayWithWords:
      AdvanceDay();
      StartLaterDay();
      break;
    case rules::Morning::SuddenDeath:
      BeginSuddenDeath(false);
      break;
    case rules::Morning::DayVote:
      StartDayVoteMorning();
      break;
  }
  SaveData(true);
}

void GameplayManager::RescueFunniestPlayer() {
  if (!RescuesFunniestPlayer()) return;
  Player& rescued = *PlayerAt(state_.funniestPlayer);
  ShowMarker(rescued.shocked, false);
  rescued.state().alive = true;
  rescued.state().funniestPlayerPowerUsed = 1;
}

int GameplayManager::LivingPlayers() const { return rules::LivingPlayers(state_); }

// From the third day on the dead no longer take night turns.
void GameplayManager::AdvanceDay() {
  ++state_.dayNum;
  if (state_.dayNum <= 2) return;
  for (Player* player : nightOrder) {
    if (!player->state().alive) player->state().skipPlayer = true;
  }
}

// Every living team has found itself: no more words, the vote is open.
void GameplayManager::OpenDayVoteMorning() {
  NightScreens& n = *night_;
  n.writeWords.SetActive(false);
  screens_->startUp.SetActive(false);
  n.voting.SetActive(true);
  dayScreen_->magnifyDayVoteButtons.SetActive(true);
  n.nightGuess.SetActive(false);
  n.nightGuessCultResponse.SetActive(false);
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
  state_.playerTurn = 0;
  EnterPhase(rules::Phase::DayVote);
  if (!state_.options.sameCommonWord) SetWord();
  state_.failedAccusations = 0;
}

}  // namespace ww::local_game
