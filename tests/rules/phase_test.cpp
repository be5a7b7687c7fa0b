// The phases: their names for scripts, the moves the table allows, what a move clears on the way,
// and the description's flags each phase gives.
#include "rules/phase.h"

#include <gtest/gtest.h>

#include "rules/game_state.h"

namespace ww::rules {
namespace {

using P = Phase;

// The phases the tests below run through, in the same order as the script names. A phase left out
// here is never tried as the target of a move.
constexpr P kAll[] = {P::Setup,      P::CommonWord,  P::Meeting, P::Morning,     P::DayWords,    P::DayVote,
                      P::Accusation, P::VoteSummary, P::Night,   P::NightReport, P::SuddenDeath, P::Summary};

TEST(Phase, NamesAreTheScriptsAndReadBack) {
  const char* names[] = {"setup",      "commonWord",  "meeting", "morning",     "dayWords",    "dayVote",
                         "accusation", "voteSummary", "night",   "nightReport", "suddenDeath", "summary"};
  // The two arrays are paired by position and the bound comes from kAll, so a phase added there
  // needs its name at the same place. Each name is checked both ways, from phase to text and back.
  for (std::size_t i = 0; i < std::size(kAll); ++i) {
    EXPECT_EQ(PhaseName(kAll[i]), names[i]);
    EXPECT_EQ(PhaseNamed(names[i]), kAll[i]);
  }
  // Names are matched by exact case: "night" is a phase and "Night" is not. An unknown name gives
  // no value instead of some default phase.
  EXPECT_EQ(PhaseNamed("Night"), std::nullopt);
  EXPECT_EQ(PhaseNamed(""), std::nullopt);
}

// Every move the game makes, and nothing else: the table in full.
TEST(Phase, TheTableAllowsTheGamesMovesOnly) {
  // Each phase with the phases that may follow it. Staying in place is left out of the lists and
  // added in the loop below.
  const std::vector<std::pair<P, std::vector<P>>> allowed = {
      {P::Setup, {P::CommonWord}},
      {P::CommonWord, {P::Meeting}},
      {P::Meeting, {P::Morning}},
      {P::Morning, {P::DayWords}},
      {P::DayWords, {P::DayVote, P::Summary}},
      {P::DayVote, {P::Accusation, P::VoteSummary, P::SuddenDeath, P::Summary}},
      {P::Accusation, {P::DayVote, P::VoteSummary, P::SuddenDeath, P::Summary}},
      {P::VoteSummary, {P::DayVote, P::Night}},
      {P::Night, {P::NightReport}},
      {P::NightReport, {P::Morning, P::DayVote, P::SuddenDeath, P::Summary}},
      {P::SuddenDeath, {P::Summary}},
      {P::Summary, {}},
  };
  for (const auto& [from, to] : allowed) {
    for (P next : kAll) {
      // A move to the same phase is allowed everywhere, even in the summary, whose list is empty.
      // From the night, for example, only the night itself and the report pass; the other ten
      // targets must be refused.
      const bool listed = next == from || std::find(to.begin(), to.end(), next) != to.end();
      EXPECT_EQ(CanMove(from, next), listed) << PhaseName(from) << " to " << PhaseName(next);
    }
  }
}

TEST(Phase, AForbiddenMoveLeavesTheGameAsItWas) {
  GameState game;
  game.phase = P::Night;
  game.nightGuessBool = true;
  EXPECT_FALSE(MoveTo(game, P::Morning));
  // The refusal is kept as a pair of the phase it was in and the one asked for, so it can be told
  // afterwards although the phase and the open choice have not changed.
  EXPECT_EQ(game.refusedMove, (std::pair{P::Night, P::Morning}));
  EXPECT_EQ(game.phase, P::Night);
  EXPECT_TRUE(game.nightGuessBool);
}

TEST(Phase, LeavingTheNightClosesItsChoicesAndTheSuddenDeathDisarms) {
  GameState game;
  game.phase = P::Night;
  game.nightGuessBool = game.markForKill = game.funnySwap = true;
  // Moving from the night to the night succeeds but does not leave it, so the open choices must
  // survive. Only the move to the report below closes them.
  ASSERT_TRUE(MoveTo(game, P::Night));
  EXPECT_TRUE(game.nightGuessBool && game.markForKill && game.funnySwap);
  ASSERT_TRUE(MoveTo(game, P::NightReport));
  EXPECT_FALSE(game.nightGuessBool || game.markForKill || game.funnySwap);
  // The phase is assigned directly to get there without the effects of a move. The handshake is
  // armed next, so that leaving has something to disarm.
  game.phase = P::SuddenDeath;
  game.handshake = true;
  ASSERT_TRUE(MoveTo(game, P::Summary));
  EXPECT_FALSE(game.handshake || game.panic);
}

// The sudden death and the summary keep whether they began by day: after a shock, or in a morning.
TEST(Phase, TheEndgameKeepsTheDayItBeganIn) {
  struct Case {
    P from;
    P to;
    bool day;
  };
  // DayVote and DayWords count as day and NightReport as night, and the phase moved to takes over
  // that value whatever its own name suggests.
  for (const auto& [from, to, day] :
       {Case{P::DayVote, P::SuddenDeath, true}, Case{P::NightReport, P::SuddenDeath, false},
        Case{P::NightReport, P::Summary, false}, Case{P::DayWords, P::Summary, true}}) {
    GameState game;
    game.phase = from;
    ASSERT_TRUE(MoveTo(game, to));
    EXPECT_EQ(game.day(), day) << PhaseName(from) << " to " << PhaseName(to);
    // The second move shows that the summary takes the day from the sudden death and does not work
    // it out anew: begun from the night report, both read as night.
    if (to == P::SuddenDeath) {
      ASSERT_TRUE(MoveTo(game, P::Summary));
      EXPECT_EQ(game.day(), day) << "the summary after it";
    }
  }
}

TEST(Phase, GivesTheFlagsOfTheDescription) {
  struct Case {
    P phase;
    bool day, movePlayers, writeWordsBool, killPlayers, suddenDeathBool;
  };
  // Players are moved only in the setup, words written only in DayWords, and killing is open from
  // the vote through the accusation to the vote's summary. The phase is assigned without a move,
  // so the last two rows show the day value when no beginning was recorded.
  for (const Case& c :
       {Case{P::Setup, true, true, false, false, false},
        Case{P::CommonWord, true, false, false, false, false},
        Case{P::Meeting, true, false, false, false, false},
        Case{P::Morning, true, false, false, false, false},
        Case{P::DayWords, true, false, true, false, false}, Case{P::DayVote, true, false, false, true, false},
        Case{P::Accusation, true, false, false, true, false},
        Case{P::VoteSummary, true, false, false, true, false},
        Case{P::Night, false, false, false, false, false},
        Case{P::NightReport, false, false, false, false, false},
        Case{P::SuddenDeath, true, false, false, false, true},
        Case{P::Summary, true, false, false, false, false}}) {
    GameState game;
    game.phase = c.phase;
    // All rows run in one test, so a failure needs the phase's name to show which row it came
    // from.
    SCOPED_TRACE(PhaseName(c.phase));
    EXPECT_EQ(game.day(), c.day);
    EXPECT_EQ(game.movePlayers(), c.movePlayers);
    EXPECT_EQ(game.writeWordsBool(), c.writeWordsBool);
    EXPECT_EQ(game.killPlayers(), c.killPlayers);
    EXPECT_EQ(game.suddenDeathBool(), c.suddenDeathBool);
  }
}

}  // namespace
}  // namespace ww::rules
