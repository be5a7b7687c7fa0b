// The morning after the night report: the extra-IQ rescue, then a win, the sudden death, a day with
// words, or, once every living WILD team has recognised itself, a day that goes straight to the vote.
#include "local_game/gameplay_day.h"
#include "local_game/gameplay_screens.h"
#include "local_game/night_screens.h"
#include "platform/core/app.h"
#include "rules/morning.h"

namespace ww::local_game {

void GameplayManager::CultistsAttemptSummaryOkButton() {
  const rules::MorningOutcome morning = rules::ApplyMorning(state_, app().random());
  if (morning.rescued) ShowMarker(PlayerAt(state_.funniestPlayer)->shocked, false);
  if (!morning.next) {
    ShowOutcome();
    return;
  }
  if (morning.recognised) OpenDayVoteMorning();
  switch (*morning.next) {
    case rules::Morning::LastPlayerDecides:
      ShowOutcome();
      return;
    case rules::Morning::DayWithWordsNoKills:
    case rules::Morning::DayWithWords:
      StartLaterDay(morning.commonWords);
      break;
    case rules::Morning::SuddenDeath:
      ShowSuddenDeath(false, morning.begun);
      break;
    case rules::Morning::DayVote:
      StartDayVoteMorning(morning.commonWords);
      break;
  }
  SaveData(true);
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

void GameplayManager::StartDayVoteMorning(const std::optional<std::vector<std::string>>& commonWords) {
  NightScreens& n = *night_;
  ClearSelection();
  SetVoteButtons(0);
  n.cultistsGuessSummary.SetActive(false);
  screens_->playerMeeting.SetActive(false);
  if (!state_.options.sameCommonWord) ShowNewCommonWords(commonWords);
}

}  // namespace ww::local_game
