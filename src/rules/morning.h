// The morning after the night report: the extra-IQ rescue, a win, the sudden death, a day with
// words, or a day that goes straight to the vote; and the start of each later day.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/random.h"
#include "rules/game_state.h"
#include "rules/sudden_death.h"

namespace ww::rules {

enum class Morning { LastPlayerDecides, DayWithWords, DayWithWordsNoKills, SuddenDeath, DayVote };

struct MorningFacts {
  bool everyLivingTeamRecognised = false;
  int living = 0;
  int tablePlayers = 0;
  int dayNum = 1;
};

// Where the morning leads once the WILD still have a living member.
Morning NextMorning(const MorningFacts& facts);

// Two or three living players play the sudden death.
inline bool SuddenDeathSize(int living) { return living == 2 || living == 3; }

struct MorningOutcome {
  // Where the morning led; nothing when the night had already decided the game for the SANE team.
  std::optional<Morning> next;
  bool rescued = false;     // the extra IQ brought the funniest player back
  bool recognised = false;  // every living team has recognised itself: no more words
  Outcome begun;            // what the sudden death's beginning decided
  // The new day's common words, when each day has its own; nothing when none could be drawn.
  std::optional<std::vector<std::string>> commonWords;
};

// The WILD teams' results' OK.
MorningOutcome ApplyMorning(GameState& game, core::Random& random);
// A new day; from the third day on the dead are passed over in the night turns.
void AdvanceDay(GameState& game);

}  // namespace ww::rules
