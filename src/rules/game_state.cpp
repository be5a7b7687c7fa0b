// Facts about the table: who is alive and who belongs to a team.
#include "rules/game_state.h"

#include <algorithm>

namespace ww::rules {

int LivingPlayers(const GameState& game) {
  return static_cast<int>(std::count_if(game.nightOrder.begin(), game.nightOrder.end(),
                                        [&](PlayerIndex player) { return game.at(player).alive; }));
}

std::vector<PlayerIndex> TeamMembers(const GameState& game, int team) {
  std::vector<PlayerIndex> members;
  for (PlayerIndex player : game.nightOrder) {
    if (game.at(player).cultNumber == team) members.push_back(player);
  }
  return members;
}

bool CultAlive(const GameState& game, int team) {
  return std::any_of(game.nightOrder.begin(), game.nightOrder.end(), [&](PlayerIndex player) {
    return game.at(player).cultNumber == team && game.at(player).alive;
  });
}

}  // namespace ww::rules
