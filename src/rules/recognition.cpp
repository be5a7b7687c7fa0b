// What a WILD team's recognition value means at the end of each night.
#include "rules/recognition.h"

namespace ww::rules {

// Teams count from 1 and the vector from 0, hence team - 1. A team without a living member is
// skipped, so with no team left alive this is true as well.
bool AllCultistsIdentified(const GameState& game) {
  for (int team = 1; team <= static_cast<int>(game.cultistsGuesses.size()); ++team) {
    if (CultAlive(game, team) && !Recognised(game.cultistsGuesses[static_cast<std::size_t>(team - 1)]))
      return false;
  }
  return true;
}

bool AllCultistsFailedIdentification(const GameState& game) {
  for (int team = 1; team <= static_cast<int>(game.cultistsGuesses.size()); ++team) {
    if (CultAlive(game, team)) return false;
  }
  return true;
}

// A value of 0.5 gives HalfOneMoreChance up to day 1, Out on day 2 and Nothing from day 3 on.
TeamNight TeamNightOutcome(float value, int dayNum) {
  if (Recognised(value)) return TeamNight::Successful;
  if (dayNum <= 1) return value > 0 ? TeamNight::HalfOneMoreChance : TeamNight::OneMoreChance;
  return dayNum == 2 ? TeamNight::Out : TeamNight::Nothing;
}

}  // namespace ww::rules
