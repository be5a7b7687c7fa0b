// The phase names and the moves between phases.
#include "rules/phase.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace ww::rules {
namespace {

using P = Phase;

// The phases a phase may move to, one bit each.
class Next {
 public:
  constexpr Next(std::initializer_list<Phase> phases) {
    for (Phase phase : phases) bits_ |= Bit(phase);
  }
  constexpr bool Has(Phase phase) const { return (bits_ & Bit(phase)) != 0; }

 private:
  static constexpr unsigned Bit(Phase phase) { return 1u << static_cast<unsigned>(phase); }
  unsigned bits_ = 0;
};

constexpr std::array<std::string_view, 12> kNames = {"setup",    "commonWord",  "meeting",     "morning",
                                                     "dayWords", "dayVote",     "accusation",  "voteSummary",
                                                     "night",    "nightReport", "suddenDeath", "summary"};

// A shock, a revealed table without WILD and a morning can each end the game or open the sudden
// death; a vote summary after a shock of several players goes back to the same day's vote.
// By phase, in the order of the enumeration.
constexpr std::array<Next, 12> kMoves = {
    Next{P::CommonWord},                                              // setup
    Next{P::Meeting},                                                 // commonWord
    Next{P::Morning},                                                 // meeting
    Next{P::DayWords},                                                // morning
    Next{P::DayVote, P::Summary},                                     // dayWords
    Next{P::Accusation, P::VoteSummary, P::SuddenDeath, P::Summary},  // dayVote
    Next{P::DayVote, P::VoteSummary, P::SuddenDeath, P::Summary},     // accusation
    Next{P::DayVote, P::Night},                                       // voteSummary
    Next{P::NightReport},                                             // night
    Next{P::Morning, P::DayVote, P::SuddenDeath, P::Summary},         // nightReport
    Next{P::Summary},                                                 // suddenDeath
    Next{},                                                           // summary
};

}  // namespace

std::string_view PhaseName(Phase phase) { return kNames[static_cast<std::size_t>(phase)]; }

std::optional<Phase> PhaseNamed(std::string_view name) {
  const auto at = std::find(kNames.begin(), kNames.end(), name);
  if (at == kNames.end()) return std::nullopt;
  return static_cast<Phase>(at - kNames.begin());
}

bool CanMove(Phase from, Phase to) { return from == to || kMoves[static_cast<std::size_t>(from)].Has(to); }

}  // namespace ww::rules
