// The night's rules: the funniest player and his ties, which victim a complete WILD team shocks
// under each funniest-player power, the report's victim line and team outcomes, and the morning.
#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <set>

#include "rules/morning.h"
#include "rules/night_kills.h"
#include "rules/recognition.h"

namespace ww::rules {
namespace {

// Six players in night order: 0 and 1 the WILD pair of team 1, 2 to 5 SANE.
class Table {
 public:
  // Seat, index and place in the night order are the same number here, so the cases can name
  // players by one index.
  Table() {
    for (int i = 0; i < 6; ++i) {
      PlayerState& player = game.players.emplace_back();
      player.playerName = "P" + std::to_string(i);
      player.goodOrientation = i >= 2;
      player.cultNumber = i < 2 ? 1 : 0;
      game.nightOrder.push_back(i);
    }
  }
  // A negative index stands for nobody and gives null, which callers must test. The pointer goes
  // into the game's player vector and holds only while no player is added.
  PlayerState* At(int index) { return index < 0 ? nullptr : &game.at(index); }
  std::vector<PlayerIndex> Team() const { return {0, 1}; }

  GameState game;
};

// The expected player is an index into the picks, which are laid out in the order of the table's
// six players.
struct FunniestCase {
  const char* name;
  std::vector<int> picks;  // timesGuessed per player
  int funniest;            // -1: nobody
};

// GoogleTest finds this overload by the type's namespace and prints the case's name instead of its
// raw bytes.
void PrintTo(const FunniestCase& c, std::ostream* out) { *out << c.name; }

class Funniest : public testing::TestWithParam<FunniestCase> {};

TEST_P(Funniest, IsThePlayerPickedMost) {
  Table table;
  for (std::size_t i = 0; i < GetParam().picks.size(); ++i)
    table.game.players[i].timesGuessed = GetParam().picks[i];
  // Every case in this suite has a single highest count or no picks at all, so the seed must not
  // matter. Six zeros are not a tie of six: nobody is the funniest.
  core::Random random(1);
  EXPECT_EQ(FunniestPlayer(table.game, random), GetParam().funniest);
}

INSTANTIATE_TEST_SUITE_P(Picks, Funniest,
                         testing::Values(FunniestCase{"nobody", {0, 0, 0, 0, 0, 0}, -1},
                                         FunniestCase{"one", {0, 0, 0, 1, 0, 0}, 3},
                                         FunniestCase{"most", {1, 0, 3, 2, 0, 0}, 2},
                                         FunniestCase{"wild", {4, 0, 1, 1, 1, 1}, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

// Comparing the whole set checks both sides: players 1 and 4, with two picks each, must both come
// up within the 32 seeds, and player 2, with one pick, must never.
TEST(Funniest, ATieIsDrawnAmongTheTiedOnly) {
  Table table;
  for (int i : {1, 4}) table.game.at(i).timesGuessed = 2;
  table.game.at(2).timesGuessed = 1;
  std::set<PlayerIndex> winners;
  for (std::uint64_t seed = 1; seed <= 32; ++seed) {
    core::Random random(seed);
    winners.insert(FunniestPlayer(table.game, random));
  }
  EXPECT_EQ(winners, (std::set<PlayerIndex>{1, 4}));
}

// The state before the kill, then what is expected after it. The two fields for afterwards are
// compared only when there is a funniest player, so in the cases without one they have no effect.
struct KillCase {
  const char* name;
  FunniestPower power;
  int funniest;  // -1: nobody picked
  int funniestUsed;
  bool funniestSkipped;
  int swapPartner;  // -1: never chosen
  bool swapPartnerDead;
  std::vector<int> victims;  // of members 0 and 1; -1: no choice
  int killed;                // -1: nobody
  int usedAfter;
  bool skippedAfter;
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class TeamKill : public testing::TestWithParam<KillCase> {};

TEST_P(TeamKill, ShocksTheVictimThePowersLeave) {
  const KillCase& c = GetParam();
  Table table;
  // Still valid after the kill, since no player is added. The checks at the end read through it
  // what Choose wrote to the game.
  PlayerState* funniest = table.At(c.funniest);
  if (funniest) {
    funniest->funniestPlayerPowerUsed = c.funniestUsed;
    funniest->skippedNightKill = c.funniestSkipped;
    funniest->funnySwappingPlayer = c.swapPartner;
  }
  // A partner of -1 gives null and is passed over, so only a chosen partner can be set dead.
  if (PlayerState* partner = table.At(c.swapPartner)) partner->alive = !c.swapPartnerDead;
  // The index in the victims is the member's own player index, because the team sits at 0 and 1. A
  // mark of -1 is a member who chose nobody.
  for (std::size_t member = 0; member < c.victims.size(); ++member)
    table.game.players[member].playerMarkedForKill = c.victims[member];
  core::Random random(7);
  table.game.options.funniestPlayerPower = static_cast<int>(c.power);
  const NightKills kills(table.game, c.funniest, random);
  // TeamVictims gathers the members' marks and Choose settles on one victim, or -1 when there are
  // none. Choosing also spends the funniest player's power in the game, which is why the state is
  // checked afterwards.
  EXPECT_EQ(kills.Choose(kills.TeamVictims(table.Team())), c.killed);
  if (funniest) {
    EXPECT_EQ(funniest->funniestPlayerPowerUsed, c.usedAfter);
    EXPECT_EQ(funniest->skippedNightKill, c.skippedAfter);
  }
}

using P = FunniestPower;
// The night chance needs a second victim to turn to: with marks 2 and 4 and player 2 the funniest,
// 4 is shocked and the power is spent, but with 2 and 2, or 2 alone, player 2 is shocked and keeps
// it. The funny swap passes the shock from 3 to partner 5 and spends the power; the skipped flag
// is set when one member marked 3 and stays clear when both did. A spent power, a missing or dead
// partner, or a WILD funniest player leaves the shock where it was.
INSTANTIATE_TEST_SUITE_P(
    Powers, TeamKill,
    testing::Values(
        KillCase{"NoChoiceNoKill", P::None, -1, 0, false, -1, false, {-1, -1}, -1, 0, false},
        KillCase{"OneChoice", P::None, -1, 0, false, -1, false, {-1, 3}, 3, 0, false},
        KillCase{"SameVictimOfBoth", P::None, 2, 0, false, -1, false, {2, 2}, 2, 0, false},
        KillCase{
            "NightChanceSparesTheFirstFunniest", P::NightChance, 2, 0, false, -1, false, {2, 4}, 4, 1, false},
        KillCase{"NightChanceSparesTheSecondFunniest",
                 P::NightChance,
                 2,
                 0,
                 false,
                 -1,
                 false,
                 {5, 2},
                 5,
                 1,
                 false},
        KillCase{"NightChanceBothOnTheFunniest", P::NightChance, 2, 0, false, -1, false, {2, 2}, 2, 0, false},
        KillCase{"NightChanceAloneIsNoChance", P::NightChance, 2, 0, false, -1, false, {2, -1}, 2, 0, false},
        KillCase{"FunnySwapGivesTheShockAway", P::FunnySwap, 3, 0, false, 5, false, {3, -1}, 5, 1, true},
        KillCase{"FunnySwapBothOnTheFunniest", P::FunnySwap, 3, 0, false, 5, false, {3, 3}, 5, 1, false},
        KillCase{"FunnySwapOnlyOnce", P::FunnySwap, 3, 1, false, 5, false, {3, -1}, 3, 1, false},
        KillCase{"FunnySwapWithoutPartner", P::FunnySwap, 3, 0, false, -1, false, {3, -1}, 3, 0, false},
        KillCase{"FunnySwapPartnerDead", P::FunnySwap, 3, 0, false, 5, true, {3, -1}, 3, 0, false},
        KillCase{"FunnySwapNotForTheWild", P::FunnySwap, 1, 0, false, 5, false, {-1, 1}, 1, 0, false},
        KillCase{"ExtraIqDoesNotSpare", P::ExtraIQ, 2, 0, false, -1, false, {2, -1}, 2, 0, false}),
    [](const auto& test) { return std::string(test.param.name); });

// Where the rules leave two different victims to chance, either can be shocked.
TEST(TeamKill, TwoDifferentVictimsAreDrawn) {
  for (P power : {P::None, P::ExtraIQ, P::NightChance}) {
    std::set<std::string> killed;
    for (std::uint64_t seed = 1; seed <= 32; ++seed) {
      // A fresh table for every seed, because a kill can change the funniest player's state and
      // would carry over into the next draw.
      Table table;
      table.game.at(0).playerMarkedForKill = 3;
      table.game.at(1).playerMarkedForKill = 4;
      core::Random random(seed);
      // Under the night chance the funniest player was protected before.
      table.game.at(3).funniestPlayerPowerUsed = 1;
      table.game.options.funniestPlayerPower = static_cast<int>(power);
      // Player 3 is both the funniest and one of the marked, so a night chance still unspent would
      // shock player 4 for every seed and the set would hold one name.
      const NightKills kills(table.game, 3, random);
      killed.insert(table.game.at(kills.Choose(kills.TeamVictims(table.Team()))).playerName);
    }
    EXPECT_EQ(killed, (std::set<std::string>{"P3", "P4"})) << static_cast<int>(power);
  }
}

// ANA is given twice but named once, so two names remain and exactly two orders are possible; both
// must appear within the 32 seeds.
TEST(VictimLine, NamesEachVictimOnceInRandomOrder) {
  std::set<std::string> lines;
  for (std::uint64_t seed = 1; seed <= 32; ++seed) {
    core::Random random(seed);
    lines.insert(VictimLine({"ANA", "BELA", "ANA"}, " got the shock.", random));
  }
  EXPECT_EQ(lines, (std::set<std::string>{"ANA, BELA got the shock.", "BELA, ANA got the shock."}));
  core::Random random(1);
  // Without victims the line is wholly empty; the ending must not stand alone.
  EXPECT_EQ(VictimLine({}, " got the shock.", random), "");
  EXPECT_EQ(VictimLine({"CILI"}, "!", random), "CILI!");
}

// The value is a team's recognition value, of which the cases use 0, 0.5 and 1.
struct OutcomeCase {
  float value;
  int dayNum;
  TeamNight outcome;
};

void PrintTo(const OutcomeCase& c, std::ostream* out) {
  *out << "value " << c.value << " on day " << c.dayNum;
}

class TeamReport : public testing::TestWithParam<OutcomeCase> {};

TEST_P(TeamReport, DependsOnTheValueAndTheNight) {
  EXPECT_EQ(TeamNightOutcome(GetParam().value, GetParam().dayNum), GetParam().outcome);
}

// Full recognition is a success on each day tried. Anything less depends on the day: 0.5 earns
// another chance on day 1, puts the team out on day 2, and from an earlier failure brings no
// further report on day 3.
INSTANTIATE_TEST_SUITE_P(
    Nights, TeamReport,
    testing::Values(OutcomeCase{0, 1, TeamNight::OneMoreChance},
                    OutcomeCase{0.5f, 1, TeamNight::HalfOneMoreChance},
                    OutcomeCase{1, 1, TeamNight::Successful}, OutcomeCase{0, 2, TeamNight::Out},
                    OutcomeCase{0.5f, 2, TeamNight::Out}, OutcomeCase{1, 2, TeamNight::Successful},
                    OutcomeCase{0.5f, 3, TeamNight::Nothing}, OutcomeCase{1, 4, TeamNight::Successful}));

// The facts are filled by position: whether the teams are recognised, the players left, the
// players before the night, and the day. The last three are plain integers, so swapping two of
// them would still compile.
struct MorningCase {
  const char* name;
  MorningFacts facts;
  Morning next;
};

void PrintTo(const MorningCase& c, std::ostream* out) { *out << c.name; }

class MorningAfter : public testing::TestWithParam<MorningCase> {};

TEST_P(MorningAfter, LeadsOn) { EXPECT_EQ(NextMorning(GetParam().facts), GetParam().next); }

// Three left normally means the sudden death, as in six down to three. A table of five is let off
// on day 1 while teams still search: down to three or two, it gets a day with words and no kills.
// The same loss on day 2, or on day 1 with the teams recognised, goes to the sudden death. A
// single survivor decides the game whatever was recognised before him.
INSTANTIATE_TEST_SUITE_P(
    Mornings, MorningAfter,
    testing::Values(MorningCase{"WordsWhileTeamsSearch", {false, 6, 8, 1}, Morning::DayWithWords},
                    MorningCase{"FiveLoseTwoOnTheFirstDay", {false, 3, 5, 1}, Morning::DayWithWordsNoKills},
                    MorningCase{"FiveOnTheSecondMorning", {false, 3, 5, 2}, Morning::SuddenDeath},
                    MorningCase{"SixDownToThree", {false, 3, 6, 1}, Morning::SuddenDeath},
                    MorningCase{"FiveDownToTwo", {false, 2, 5, 1}, Morning::DayWithWordsNoKills},
                    MorningCase{"RecognisedGoStraightToTheVote", {true, 4, 5, 1}, Morning::DayVote},
                    MorningCase{"RecognisedFiveDownToThree", {true, 3, 5, 1}, Morning::SuddenDeath},
                    MorningCase{"OneLeft", {true, 1, 4, 2}, Morning::LastPlayerDecides}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace ww::rules
