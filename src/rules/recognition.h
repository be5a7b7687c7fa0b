// How the WILD teams recognise themselves: the recognition value a right partner guess gives, and
// what a team's night adds to the report.
#pragma once

#include "rules/game_state.h"

namespace ww::rules {

// A team's recognition value once one member has named the other: the pair is complete when the
// partner has already recognised him.
inline float RecognitionAfterRightGuess(const PlayerState& partner) {
  return partner.partnerGuessed ? 1.0f : 0.5f;
}
inline bool Recognised(float value) { return value >= 1.0f; }

// Every team with a living member has recognised itself.
bool AllCultistsIdentified(const GameState& game);
// No team has a living member.
bool AllCultistsFailedIdentification(const GameState& game);

// What a team's night adds to the report.
enum class TeamNight { OneMoreChance, HalfOneMoreChance, Successful, Out, Nothing };
TeamNight TeamNightOutcome(float value, int dayNum);

}  // namespace ww::rules
