// Where the morning leads.
#include "rules/morning.h"

namespace ww::rules {

Morning NextMorning(const MorningFacts& facts) {
  if (facts.living <= 1) return Morning::LastPlayerDecides;
  const bool fewLeft = SuddenDeathSize(facts.living);
  if (facts.everyLivingTeamRecognised) return fewLeft ? Morning::SuddenDeath : Morning::DayVote;
  if (!fewLeft) return Morning::DayWithWords;
  // A table of five that loses two players on the first day would otherwise play its sudden
  // death before the WILD have had a second night to find each other.
  if (facts.tablePlayers == 5 && facts.dayNum <= 1) return Morning::DayWithWordsNoKills;
  return Morning::SuddenDeath;
}

}  // namespace ww::rules
