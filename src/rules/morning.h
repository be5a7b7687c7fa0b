// The morning: where the day after a night leads once the WILD still have a living member.
#pragma once

namespace ww::rules {

enum class Morning { LastPlayerDecides, DayWithWords, DayWithWordsNoKills, SuddenDeath, DayVote };

struct MorningFacts {
  bool everyLivingTeamRecognised = false;
  int living = 0;
  int tablePlayers = 0;
  int dayNum = 1;
};

Morning NextMorning(const MorningFacts& facts);

// Two or three living players play the sudden death.
inline bool SuddenDeathSize(int living) { return living == 2 || living == 3; }

}  // namespace ww::rules
