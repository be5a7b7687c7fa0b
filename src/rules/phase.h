// The phase of a local game and the table of the moves between phases.
#pragma once

#include <optional>
#include <string_view>

namespace ww::rules {

enum class Phase {
  Setup,        // seating and options
  CommonWord,   // the common-word choice
  Meeting,      // the role meeting of the first day
  Morning,      // a day with words starts: its common words are shown until the timer is started
  DayWords,     // the words are written
  DayVote,      // the words are revealed and the table votes
  Accusation,   // an accused waits for the votes that shock him
  VoteSummary,  // a shock or equal votes are reported
  Night,        // the night turns
  NightReport,  // the next-day panel and the WILD teams' results; their OK decides the morning
  SuddenDeath,  // two or three players left decide by handshakes and panics
  Summary,      // the game is over
};

// The name scripts read as GameplayManager.phase ("setup", "commonWord", ...).
std::string_view PhaseName(Phase phase);
std::optional<Phase> PhaseNamed(std::string_view name);

// Whether the game may move from one phase to the other; staying in a phase is always allowed.
bool CanMove(Phase from, Phase to);

}  // namespace ww::rules
