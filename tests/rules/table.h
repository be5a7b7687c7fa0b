// A game state written as the decision tables read a table: "S" SANE, "1" ... "6" WILD of that
// team, a leading "-" dead; the night order is the seating order.
#pragma once

#include <initializer_list>
#include <string>

#include "rules/game_state.h"

namespace ww::rules {

inline GameState Table(std::initializer_list<const char*> players, Phase phase = Phase::DayVote) {
  GameState game;
  game.phase = phase;
  for (std::string text : players) {
    PlayerState& player = game.players.emplace_back();
    player.alive = !text.starts_with("-");
    if (!player.alive) text.erase(0, 1);
    player.goodOrientation = text == "S";
    player.cultNumber = player.goodOrientation ? 0 : std::stoi(text);
    player.orientation = player.goodOrientation ? "SANE" : "TEAM" + text;
    player.playerName = "P" + std::to_string(game.players.size() - 1);
    game.nightOrder.push_back(static_cast<PlayerIndex>(game.players.size() - 1));
  }
  return game;
}

}  // namespace ww::rules
