// The day's writing, accusations, shocks and vote summary.
#include "rules/day_vote.h"

#include <algorithm>

#include "rules/morning.h"
#include "rules/wins.h"

namespace ww::rules {
namespace {

// An accusation that runs out with a single vote is not counted as failed.
constexpr int kVotesOfAFailedAccusation = 2;

}  // namespace

// The integer division gives a strict majority for even and odd tables alike: 6 living players
// need 4 votes, and so do 7.
int VotesNeeded(int livingPlayers) { return livingPlayers / 2 + 1; }

void StartWriting(GameState& game) { MoveTo(game, Phase::DayWords); }

void RevealWords(GameState& game, core::Random& random) {
  MoveTo(game, Phase::DayVote);
  if (AllWildsShocked(game)) EndGame(game, Result::SaneWins, kNobody, random);
}

void OpenAccusation(GameState& game, PlayerIndex accused) {
  MoveTo(game, Phase::Accusation);
  game.accused = accused;
  game.accusedPlayerVotes = 0;
  game.accusationVoters.clear();
  game.accusationFailed = false;
  // Fixed when the accusation opens; VoteForAccused compares with this number and does not count
  // the living again.
  game.votesNeeded = VotesNeeded(LivingPlayers(game));
}

AccusationVote VoteForAccused(GameState& game, PlayerIndex voter) {
  if (game.phase != Phase::Accusation || game.accusationFailed) return AccusationVote::Ignored;
  auto& voters = game.accusationVoters;
  if (voter == game.accused || !game.at(voter).alive ||
      std::find(voters.begin(), voters.end(), voter) != voters.end())
    return AccusationVote::Ignored;
  voters.push_back(voter);
  // Tested before the count goes up, so only the first counted vote names the player who started
  // the accusation.
  if (game.accusedPlayerVotes == 0) game.playerStartedAccusation = voter;
  ++game.accusedPlayerVotes;
  return game.accusedPlayerVotes < game.votesNeeded ? AccusationVote::Counted : AccusationVote::Enough;
}

void AccusationRanOut(GameState& game) {
  game.accusationFailed = true;
  if (game.accusedPlayerVotes >= kVotesOfAFailedAccusation) ++game.failedAccusations;
}

void CloseAccusation(GameState& game) {
  if (game.phase == Phase::Accusation) MoveTo(game, Phase::DayVote);
}

Shock ShockPlayers(GameState& game, const std::vector<PlayerIndex>& shocked, core::Random& random) {
  // The whole selection dies before anything is counted, so the checks below see the table as the
  // shock leaves it.
  for (PlayerIndex player : shocked) game.at(player).alive = false;
  game.shockedInVote = static_cast<int>(shocked.size());
  const int living = LivingPlayers(game);
  Shock shock;
  // The order decides overlapping cases: three SANE players left are a win for their side,
  // although three living players would otherwise open the sudden death.
  if (AllWildsShocked(game)) {
    EndGame(game, Result::SaneWins, kNobody, random);
  } else if (SuddenDeathSize(living)) {
    shock.suddenDeath = true;
    shock.begun = BeginSuddenDeath(game, random);
  } else if (living == 0) {
    EndGame(game, Result::EveryoneLoses, kNobody, random);
  } else if (living == 1) {
    const auto [result, member] = LastPlayerSide(game);
    EndGame(game, result, member, random);
  } else {
    MoveTo(game, Phase::VoteSummary);
  }
  return shock;
}

void EqualVotes(GameState& game) {
  MoveTo(game, Phase::VoteSummary);
  // A count of 2 left from an earlier shock would make EndVoteSummary reopen the vote instead of
  // starting the night.
  game.shockedInVote = 0;
}

void EndVoteSummary(GameState& game) {
  // Nobody or one shocked leads to the night; two or more return to the vote, and the guess counts
  // and the turn stay untouched.
  if (game.shockedInVote >= 2) {
    MoveTo(game, Phase::DayVote);
    return;
  }
  MoveTo(game, Phase::Night);
  for (PlayerState& player : game.players) player.timesGuessed = 0;
  game.playerTurn = 0;
}

}  // namespace ww::rules
