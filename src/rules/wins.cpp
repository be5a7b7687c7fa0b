// The end of a game and its winners.
#include "rules/wins.h"

#include <algorithm>

#include "rules/night_kills.h"

namespace ww::rules {

// Also true when the night order is empty or nobody in it is alive.
bool AllWildsShocked(const GameState& game) {
  return std::none_of(game.nightOrder.begin(), game.nightOrder.end(), [&](PlayerIndex player) {
    return game.at(player).alive && !game.at(player).goodOrientation;
  });
}

// Stops at the first living player and does not check that he is the last, so the caller must know
// that. Nobody alive gives Undecided.
std::pair<Result, PlayerIndex> LastPlayerSide(const GameState& game) {
  for (PlayerIndex player : game.nightOrder) {
    if (!game.at(player).alive) continue;
    if (game.at(player).goodOrientation) return {Result::SaneWins, kNobody};
    return {Result::TeamWins, player};
  }
  return {Result::Undecided, kNobody};
}

void EndGame(GameState& game, Result result, PlayerIndex member, core::Random& random) {
  MoveTo(game, Phase::Summary);
  game.result = result;
  // A member passed with another result is dropped, so winningMember is set only for TeamWins.
  game.winningMember = result == Result::TeamWins ? member : kNobody;
  if (game.funniestPlayer == kNobody) game.funniestPlayer = FunniestPlayer(game, random);
}

std::vector<PlayerIndex> Winners(const GameState& game) {
  std::vector<PlayerIndex> winners;
  for (PlayerIndex player : game.nightOrder) {
    const PlayerState& p = game.at(player);
    // The result is tested before winningMember is looked up, because that is kNobody unless a
    // team won. EveryoneLoses gives an empty list.
    const bool won = game.result == Result::SaneWins
                         ? p.goodOrientation
                         : game.result == Result::TeamWins && !p.goodOrientation &&
                               p.orientation == game.at(game.winningMember).orientation;
    if (won) winners.push_back(player);
  }
  return winners;
}

}  // namespace ww::rules
