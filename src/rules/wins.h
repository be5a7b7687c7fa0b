// Wins and losses: the tests that end a game, the end itself, and who won.
#pragma once

#include <utility>
#include <vector>

#include "platform/core/random.h"
#include "rules/game_state.h"

namespace ww::rules {

// No WILD player of the night order is alive.
bool AllWildsShocked(const GameState& game);
// With one player alive, his side wins: the SANE team, or his WILD team with him as its member.
std::pair<Result, PlayerIndex> LastPlayerSide(const GameState& game);
// The game ends in the summary with a result (and a member of the winning team); a game in which
// no night named a funniest player names one now.
void EndGame(GameState& game, Result result, PlayerIndex member, core::Random& random);
// The winners of an ended game in night order, living or dead: every SANE player, or both members
// of the winning WILD team.
std::vector<PlayerIndex> Winners(const GameState& game);

}  // namespace ww::rules
