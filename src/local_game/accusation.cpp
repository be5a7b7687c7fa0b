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

constexpr float kAccusationSeconds = 10;
// An accusation that runs out with a single vote is not counted as failed.
constexpr int kVotesOfAFailedAccusation = 2;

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
  EnterPhase(rules::Phase::Accusation);
  ShowTopBar(false);
  if (accused_) accused_->Remove();
  for (const auto& vote : accuseVotes_) vote->Remove();
  accuseVotes_.clear();
  // The accused alone is the selection, so that his shock takes no one else along.
  ClearSelection();
  seating_->PlayersForLynching().push_back(&player);
  if (player.select) player.select->SetActive(true);
  SetVoteButtons(1);
  state_.accusedPlayerVotes = 0;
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
  accusedPlayer = accused_.get();
  accused_->timer.text = SecondsText(kAccusationSeconds);
  state_.votesNeeded = rules::VotesNeeded(LivingPlayers());
  accused_->votesCount.text = VotesText(state_.accusedPlayerVotes, state_.votesNeeded);
  d.votesNeededNumber.text = std::to_string(state_.votesNeeded);
  d.failedAccusationsNumber.text = std::to_string(state_.failedAccusations);
}

void GameplayManager::AddVoteButtons(const Player& accused) {
  const int living = LivingPlayers();
  int k = 0;
  for (Player* voter : nightOrder) {
    if (!voter->state().alive || voter == &accused) continue;
    auto vote =
        std::make_unique<AccuseVote>(canvas_, dayScreen_->otherPlayers, *voter,
                                     [this](Player& playerVoting) { VoteForAccusedPlayer(playerVoting); });
    vote->button.rect.size = VoteButtonSize(living);
    vote->button.rect.position = VoteButtonPosition(living, k++);
    accuseVotes_.push_back(std::move(vote));
  }
}

void GameplayManager::VoteForAccusedPlayer(Player& playerVoting) {
  if (!accused_ || accused_->timer.text == Text("voteFailedString")) return;
  if (state_.accusedPlayerVotes == 0) state_.playerStartedAccusation = IndexOf(&playerVoting);
  accusedPlayerTimer = true;
  accusedPlayerTime = kAccusationSeconds;
  accused_->timer.text = SecondsText(kAccusationSeconds);
  ++state_.accusedPlayerVotes;
  accused_->votesCount.text = VotesText(state_.accusedPlayerVotes, state_.votesNeeded);
  PlaySound(daySounds_->horn);
  if (tenSecondsSource) {
    tenSecondsSource->Stop();
    tenSecondsSource->Play();
  }
  if (state_.accusedPlayerVotes < state_.votesNeeded) return;
  CloseAccusation();
  KillPlayerButton();
}

// The countdown waits for the first vote.
void GameplayManager::CountDownAccusation() {
  if (!accusedPlayerTimer || !accused_) return;
  accusedPlayerTime -= static_cast<float>(core::Clock::kFixedStep);
  if (std::lround(accusedPlayerTime) > 0) {
    accused_->timer.text = SecondsText(accusedPlayerTime);
    return;
  }
  accusedPlayerTimer = false;
  accused_->timer.text = Text("voteFailedString");
  if (state_.accusedPlayerVotes < kVotesOfAFailedAccusation) return;
  ++state_.failedAccusations;
  dayScreen_->failedAccusationsNumber.text = std::to_string(state_.failedAccusations);
}

void GameplayManager::SkipAccusationButton() {
  CloseAccusation();
  ClearSelection();
  SetVoteButtons(0);
}

void GameplayManager::CloseAccusation() {
  if (state_.phase == rules::Phase::Accusation) EnterPhase(rules::Phase::DayVote);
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
