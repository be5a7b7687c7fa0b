// The players of a game by name, as a slot keeps its links.
#include "local_game/saved_fields.h"

namespace ww::local_game {

std::string NameOf(const rules::GameState& game, rules::PlayerIndex player) {
  return player == rules::kNobody ? std::string() : game.at(player).playerName;
}

std::vector<rules::PlayerIndex> PlayersNamed(const rules::GameState& game, const std::string& name) {
  std::vector<rules::PlayerIndex> named;
  for (std::size_t i = 0; i < game.players.size(); ++i) {
    if (game.players[i].playerName == name) named.push_back(static_cast<rules::PlayerIndex>(i));
  }
  return named;
}

}  // namespace ww::local_game
