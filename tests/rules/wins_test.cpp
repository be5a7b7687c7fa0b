// Wins and losses on a game state: the end of a game, its winners, the last player's side, and the
// sudden death played through its actions.
#include "rules/wins.h"

#include <gtest/gtest.h>

#include "rules/table.h"

#include "rules/sudden_death.h"

namespace ww::rules {
namespace {

TEST(Wins, TheWinnersAreTheSaneOrBothMembersOfTheTeamLivingOrDead) {
  struct Case {
    Result result;
    PlayerIndex member;
    std::vector<PlayerIndex> winners;
  };
  // The member only points out the team, so it may be either partner. Member 4 is of team 1 and
  // brings in the dead player 1; member 2 is of team 2 and brings in the dead player 5. The SANE
  // win likewise takes in the dead player 3.
  for (const auto& [result, member, winners] :
       {Case{Result::SaneWins, kNobody, {0, 3}}, Case{Result::TeamWins, 4, {1, 4}},
        Case{Result::TeamWins, 2, {2, 5}}, Case{Result::EveryoneLoses, kNobody, {}}}) {
    GameState game = Table({"S", "-1", "2", "-S", "1", "-2"});
    // EndGame moves to the summary, so the game must stand in a phase that allows that move, as
    // the day's vote does.
    game.phase = Phase::DayVote;
    core::Random random(1);
    EndGame(game, result, member, random);
    EXPECT_EQ(game.phase, Phase::Summary);
    EXPECT_EQ(Winners(game), winners) << static_cast<int>(result);
  }
}

TEST(Wins, TheLastPlayerAliveWinsForHisSide) {
  // A WILD survivor is returned with his place, from which his team is found. A SANE one needs no
  // member, and a table with nobody alive stays undecided.
  EXPECT_EQ(LastPlayerSide(Table({"-S", "-1", "S", "-1"})), (std::pair{Result::SaneWins, kNobody}));
  EXPECT_EQ(LastPlayerSide(Table({"-S", "-1", "-S", "1"})), (std::pair{Result::TeamWins, 3}));
  EXPECT_EQ(LastPlayerSide(Table({"-S", "-1"})).first, Result::Undecided);
  EXPECT_TRUE(AllWildsShocked(Table({"S", "-1", "S", "-1"})));
  EXPECT_FALSE(AllWildsShocked(Table({"-S", "1"})));
}

// A game that ends without a night's funniest player names one now, from the picks made so far.
TEST(Wins, TheEndNamesAFunniestPlayerWhenNoNightDid) {
  GameState game = Table({"S", "1", "S", "1"});
  game.phase = Phase::DayVote;
  // Player 2 holds the only pick of the game, which makes him the funniest.
  game.at(2).timesGuessed = 1;
  core::Random random(1);
  EndGame(game, Result::SaneWins, kNobody, random);
  EXPECT_EQ(game.funniestPlayer, 2);
}

TEST(SuddenDeath, TwoPartnersLeftAloneWinWhenItBegins) {
  GameState game = Table({"-S", "1", "-S", "1"});
  game.phase = Phase::DayVote;
  core::Random random(1);
  // Beginning already looks for two partners left alone. Here it ends the game at once, so a
  // caller has to read the outcome before offering any actions.
  const Outcome begun = BeginSuddenDeath(game, random);
  EXPECT_EQ(begun.log, (std::vector<std::string>{"this cult wins"}));
  EXPECT_EQ(game.phase, Phase::Summary);
  EXPECT_EQ(game.result, Result::TeamWins);
  EXPECT_EQ(Winners(game), (std::vector<PlayerIndex>{1, 3}));
}

// The second offer decides, and the players who shook hands are kept by their places at the table.
TEST(SuddenDeath, ASecondOfferDecidesAndAWithdrawnOneWaits) {
  // Three are alive, one SANE and one WILD player too many for the partners' shortcut, so the
  // sudden death really begins.
  GameState game = Table({"-2", "S", "1", "S"});
  game.phase = Phase::NightReport;
  core::Random random(1);
  EXPECT_EQ(BeginSuddenDeath(game, random).result, Result::Undecided);
  ASSERT_EQ(game.phase, Phase::SuddenDeath);
  EXPECT_EQ(ToggleHandshake(game, 0, random).result, Result::Undecided) << "the dead offer nothing";
  EXPECT_FALSE(game.at(0).suddenDeath);
  EXPECT_EQ(ToggleHandshake(game, 1, random).result, Result::Undecided);
  EXPECT_EQ(ToggleHandshake(game, 1, random).result, Result::Undecided);
  EXPECT_FALSE(game.at(1).suddenDeath) << "a second tap withdraws the offer";
  // Player 3 offers before player 2, so the order of the taps differs from the order of the seats.
  ToggleHandshake(game, 3, random);
  const Outcome decided = ToggleHandshake(game, 2, random);
  // A SANE and a WILD hand meet, which wins for player 2's team. The first and second places below
  // follow the seats, 2 before 3, and not the order of the offers.
  EXPECT_EQ(decided.result, Result::TeamWins);
  EXPECT_EQ(game.firstHandshakePlayer, 2);
  EXPECT_EQ(game.secondHandshakePlayer, 3);
  EXPECT_EQ(game.winningMember, 2);
  EXPECT_EQ(game.phase, Phase::Summary);
}

TEST(SuddenDeath, APanicIsOutAndDecidedAtOnce) {
  GameState game = Table({"S", "1", "-1", "S"});
  game.phase = Phase::DayVote;
  core::Random random(1);
  BeginSuddenDeath(game, random);
  ArmHandshake(game);
  // A standing offer from player 1, there to be withdrawn when the panic is armed.
  ToggleHandshake(game, 1, random);
  ArmPanic(game);
  EXPECT_FALSE(game.handshake);
  EXPECT_FALSE(game.at(1).suddenDeath) << "arming the panic withdraws the offers";
  const Outcome decided = Panic(game, 1, random);
  EXPECT_FALSE(game.at(1).alive);
  EXPECT_TRUE(game.at(1).panicked);
  // Player 1 was the last living WILD player, and his panic leaves the SANE players 0 and 3, so
  // the phase stays and another panic can follow.
  EXPECT_EQ(decided.result, Result::GoesOn);
  EXPECT_EQ(game.phase, Phase::SuddenDeath);
  EXPECT_EQ(Panic(game, 1, random).result, Result::Undecided) << "the dead cannot panic again";
  // Now only the SANE player 3 is left beside the panicker, which ends the game for the SANE.
  EXPECT_EQ(Panic(game, 0, random).result, Result::SaneWins);
  EXPECT_EQ(game.phase, Phase::Summary);
  EXPECT_FALSE(game.panic) << "the summary disarms the actions";
}

}  // namespace
}  // namespace ww::rules
