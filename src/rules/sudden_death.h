// The sudden death: its beginning, the two actions the table arms, and how a handshake of two
// players or the panic of one decides the game, worked out on the sides of the players round the
// table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/random.h"
#include "rules/game_state.h"

namespace ww::rules {

// One player of the night order as the decision sees him.
struct Side {
  bool sane = true;
  int team = 0;  // the WILD team, 0 for a SANE player
  bool alive = true;
  bool offersHandshake = false;
};

struct Outcome {
  Result result = Result::Undecided;
  // A member of the winning WILD team (TeamWins), as a position in the night order.
  int member = -1;
  // The two players who shook hands, as positions in the night order.
  int first = -1;
  int second = -1;
  // The diagnostic lines the decision logs, in order.
  std::vector<std::string> log;
};

// Two living handshake offers decide the game; any other number leaves it Undecided.
Outcome DecideHandshake(const std::vector<Side>& order);
// The player at `panicker` (already out) has panicked.
Outcome DecidePanic(const std::vector<Side>& order, int panicker);
// With two players alive, both of one WILD team win at once; the position of one of them.
std::optional<int> TwoPartnersLeft(const std::vector<Side>& order);

// The night order's sides.
std::vector<Side> Sides(const GameState& game);

// Opens the sudden death; two partners left alone win it at once, and the game ends. What the
// beginning decided (TeamWins with its log line, or Undecided).
Outcome BeginSuddenDeath(GameState& game, core::Random& random);
// The table arms one action for the taps that follow; arming the panic withdraws every offer.
void ArmHandshake(GameState& game);
void ArmPanic(GameState& game);
void WithdrawHandshakeOffers(GameState& game);
// A living player offers a handshake or withdraws his offer; a new offer is decided at once, and
// the outcome's positions are the players' places in the night order. Undecided for a dead player.
Outcome ToggleHandshake(GameState& game, PlayerIndex player, core::Random& random);
// A living player panics and is out; the panic is decided at once.
Outcome Panic(GameState& game, PlayerIndex player, core::Random& random);

}  // namespace ww::rules
