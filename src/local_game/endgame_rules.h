// How a sudden death is decided: the handshake of two players and the panic of one, worked out
// on the sides of the players round the table, without any screen.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ww::local_game {

// One player of the night order as the decision sees him.
struct Side {
  bool sane = true;
  int team = 0;  // the WILD team, 0 for a SANE player
  bool alive = true;
  bool offersHandshake = false;
};

enum class Result {
  Undecided,      // a handshake offer waits for a second one
  GoesOn,         // the sudden death goes on with the players left
  SaneWins,       // the SANE team wins
  TeamWins,       // the WILD team of `member` wins
  EveryoneLoses,  // nobody wins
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

}  // namespace ww::local_game
