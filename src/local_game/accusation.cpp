// The accusation: one accused, a vote button for every other living player, and a ten-second
// countdown that each vote restarts. Enough votes shock the accused; a countdown that runs out
// fails the accusation.
#include <cmath>

#include "local_game/accusation_items.h"
#include "local_game/gameplay_day.h"
#include "local_game/gameplay_screens.h"
#include "local_game/seating_table.h"
#include "platform/core/clock.h"
#include "rules/day_vote.h"

namespace ww::local_game {
namespace {

// Runs one accusation at a time on top of the rules state: opening it builds the accused's card
// and the vote buttons, and each counted vote restarts the countdown. It ends by enough votes,
// which go on to the ordinary day shock, or by the skip button. A countdown that runs out records
// a failure but leaves the panel open. The selection list ties the parts together, since the shock
// takes whoever is in it.
constexpr float kAccusationSeconds = 10;

std::string SecondsText(float seconds) { return std::to_string(std::lround(seconds)); }

std::string VotesText(int votes, int needed) { return std::to_string(votes) + "/" + std::to_string(needed); }

}  // namespace

void GameplayManager::AccusePlayerButton() {
  if (!seating_ || seating_->PlayersForLynching().size() != 1) return;
  accuse = true;
  AccusePlayer(*seating_->PlayersForLynching().front());
}

void GameplayManager::AccuseFalse() { accuse = false; }

void GameplayManager::AccusePlayer(Player& player) {
  if (!seating_ || !player.state().alive) return;
  rules::OpenAccusation(state_, IndexOf(&player));
  ShowTopBar(false);
  // The old card and buttons have to be taken off the canvas explicitly, because the objects hold
  // mere references to their widgets and destroying them would leave the widgets on screen.
  if (accused_) accused_->Remove();
  for (const auto& vote : accuseVotes_) vote->Remove();
  accuseVotes_.clear();
  // The accused alone is the selection, so that his shock takes no one else along.
  ClearSelection();
  // The reference still holds after the list was cleared, since the list stores pointers and the
  // player lives elsewhere.
  seating_->PlayersForLynching().push_back(&player);
  if (player.select) player.select->SetActive(true);
  SetVoteButtons(1);
  accusedPlayerTimer = false;
  CloseMagnifiedViewForVote();
  dayScreen_->accusation.SetActive(true);
  ShowAccused(player);
  AddVoteButtons(player);
}

void GameplayManager::ShowAccused(Player& accused) {
  DayScreen& d = *dayScreen_;
  accused_ =
      std::make_unique<AccusedPlayer>(canvas_, d.playersAccused, accused, Text("playerAccusedHeaderString"));
  // A plain pointer to what accused_ owns; it has to be set again whenever accused_ is replaced.
  accusedPlayer = accused_.get();
  accused_->timer.text = SecondsText(kAccusationSeconds);
  accused_->votesCount.text = VotesText(state_.accusedPlayerVotes, state_.votesNeeded);
  d.votesNeededNumber.text = std::to_string(state_.votesNeeded);
  d.failedAccusationsNumber.text = std::to_string(state_.failedAccusations);
}

void GameplayManager::AddVoteButtons(const Player& accused) {
  const int living = rules::LivingPlayers(state_);
  int k = 0;
  for (Player* voter : nightOrder) {
    if (!voter->state().alive || voter == &accused) continue;
    auto vote =
        std::make_unique<AccuseVote>(canvas_, dayScreen_->otherPlayers, *voter,
                                     [this](Player& playerVoting) { VoteForAccusedPlayer(playerVoting); });
    // Sizes depend on the number of living players, but k advances only when a button is made, so
    // skipping the dead and the accused leaves no gap in the row.
    vote->button.rect.size = VoteButtonSize(living);
    vote->button.rect.position = VoteButtonPosition(living, k++);
    accuseVotes_.push_back(std::move(vote));
  }
}

void GameplayManager::VoteForAccusedPlayer(Player& playerVoting) {
  if (!accused_) return;
  const rules::AccusationVote vote = rules::VoteForAccused(state_, IndexOf(&playerVoting));
  // A vote the rules ignore must not restart the countdown or sound the horn.
  if (vote == rules::AccusationVote::Ignored) return;
  accusedPlayerTimer = true;
  accusedPlayerTime = kAccusationSeconds;
  accused_->timer.text = SecondsText(kAccusationSeconds);
  accused_->votesCount.text = VotesText(state_.accusedPlayerVotes, state_.votesNeeded);
  PlaySound(daySounds_->horn);
  // Stopping first makes the ten-second sound start over together with the countdown.
  if (tenSecondsSource) {
    tenSecondsSource->Stop();
    tenSecondsSource->Play();
  }
  if (vote != rules::AccusationVote::Enough) return;
  // Closing keeps the selection, so KillPlayerButton finds the accused in it. It is called
  // directly, past AccuseFalse, which leaves the accuse flag raised for the shock.
  CloseAccusation();
  KillPlayerButton();
}

// The countdown waits for the first vote.
void GameplayManager::CountDownAccusation() {
  if (!accusedPlayerTimer || !accused_) return;
  accusedPlayerTime -= static_cast<float>(core::Clock::kFixedStep);
  // The time is judged as it is shown, rounded: 0.5 still counts as 1, and the first step below
  // 0.5 ends the countdown, so "0" is not displayed.
  if (std::lround(accusedPlayerTime) > 0) {
    accused_->timer.text = SecondsText(accusedPlayerTime);
    return;
  }
  // Lowering the flag makes the failure count once and not again on every following step.
  accusedPlayerTimer = false;
  accused_->timer.text = Text("voteFailedString");
  rules::AccusationRanOut(state_);
  dayScreen_->failedAccusationsNumber.text = std::to_string(state_.failedAccusations);
}

void GameplayManager::SkipAccusationButton() {
  CloseAccusation();
  // Unlike a successful vote, skipping shocks no one, so the accused must leave the selection and
  // the vote buttons go dead.
  ClearSelection();
  SetVoteButtons(0);
}

void GameplayManager::CloseAccusation() {
  rules::CloseAccusation(state_);
  accusedPlayerTimer = false;
  dayScreen_->accusation.SetActive(false);
  if (tenSecondsSource) tenSecondsSource->Stop();
  ShowTopBar(true);
}

// The battery and the settings stay out of the accusation's way.
void GameplayManager::ShowTopBar(bool shown) {
  dayScreen_->settingsButton.SetActive(shown);
  if (shown) {
    CheckBatteryLevel();
  } else {
    screens_->batteryIcon.SetActive(false);
  }
}

}  // namespace ww::local_game
