// The night's kills: the funniest player, which victim a complete WILD team shocks under the
// funniest-player powers, and the report's victim line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/random.h"
#include "rules/game_state.h"

namespace ww::rules {

// The player with the most funniest picks over the night order, a tie drawn at random; nobody
// when nobody was picked.
PlayerIndex FunniestPlayer(const GameState& game, core::Random& random);

// Who a complete WILD team shocks this night, with the protections the powers give the funniest
// player. The players' protection fields change as the rules use them up.
class NightKills {
 public:
  NightKills(GameState& game, PlayerIndex funniest, core::Random& random)
      : game_(game), funniest_(funniest), random_(random) {}

  // The victims chosen by the team's members, in the order given (night order of the choosers).
  std::vector<PlayerIndex> TeamVictims(const std::vector<PlayerIndex>& members) const;
  // The one of the team's victims who is shocked, or nobody.
  PlayerIndex Choose(const std::vector<PlayerIndex>& victims) const;

 private:
  PlayerIndex SwappedVictim(PlayerIndex victim) const;
  bool UnprotectedFunniest(PlayerIndex player) const;

  GameState& game_;
  PlayerIndex funniest_;
  core::Random& random_;
};

// The kills of the night's end: every complete team with a living member shocks one of its
// members' victims; the victims go to playersKilledByCultists and every victim mark is cleared.
void KillPlayerByCultists(GameState& game, core::Random& random);

// The report's victim line: the names in random order without repeats, separated by ", ", the last
// followed by `suffix`; empty without names.
std::string VictimLine(const std::vector<std::string>& names, std::string_view suffix, core::Random& random);

}  // namespace ww::rules
