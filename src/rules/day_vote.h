// The day: the words written and revealed, the accusation and its votes, the shock of the
// selection and what it leads to, and the vote summary that ends the day.
#pragma once

#include <vector>

#include "platform/core/random.h"
#include "rules/game_state.h"
#include "rules/sudden_death.h"

namespace ww::rules {

// Votes that shock the accused: more than half of the living players, the accused included.
int VotesNeeded(int livingPlayers);

// The timer button: the words are written.
void StartWriting(GameState& game);
// The finalize button: the words are revealed and the vote opens; with no WILD player alive the
// SANE team wins at once.
void RevealWords(GameState& game, core::Random& random);

// An accusation of a living player opens with no votes and the votes the living table needs.
void OpenAccusation(GameState& game, PlayerIndex accused);
enum class AccusationVote { Ignored, Counted, Enough };
// A vote for the accused; ignored from the accused, a dead player or one who has voted, and once
// the accusation has failed. The vote that reaches the votes needed is Enough: the accused is to be
// shocked.
AccusationVote VoteForAccused(GameState& game, PlayerIndex voter);
// The countdown ran out: the accusation has failed, and counts as failed with two votes or more.
void AccusationRanOut(GameState& game);
// The accusation is closed: back to the vote.
void CloseAccusation(GameState& game);

// What a shock led to besides the vote summary.
struct Shock {
  bool suddenDeath = false;  // the shock opened the sudden death
  Outcome begun;             // what the sudden death's beginning decided
};
// The selected players are shocked. No WILD player left: the SANE team wins; two or three left:
// the sudden death; none: everyone loses; one: his side wins; otherwise the vote summary.
Shock ShockPlayers(GameState& game, const std::vector<PlayerIndex>& shocked, core::Random& random);
// Equal votes: the summary reports nobody shocked.
void EqualVotes(GameState& game);
// The summary's OK: after a shock of several players the same day's vote goes on, otherwise the
// night begins with its first turn and the funniest counts start afresh.
void EndVoteSummary(GameState& game);

}  // namespace ww::rules
