// The turns and the night's choices on a game state: who takes the turn, which choice opens, what
// a pick may be, the funniest pick and the swap, partner guesses and their recognition values, the
// victim, the end of the night, and the morning it leads to.
#include "rules/night.h"

#include <gtest/gtest.h>

#include "rules/morning.h"
#include "rules/table.h"

namespace ww::rules {
namespace {

// TurnPlayer does more than look up the turn: it moves playerTurn forward past skipped players and
// stores where it stops. From turn 1 it passes players 1 and 2 and stops at 3.
TEST(Turns, PassOverThoseTheNightSkipsAndEndAfterTheLast) {
  GameState game = Table({"S", "1", "S", "1", "S"}, Phase::Night);
  game.at(1).skipPlayer = game.at(2).skipPlayer = game.at(4).skipPlayer = true;
  game.markForKill = true;
  game.playerTurn = 1;
  EXPECT_EQ(TurnPlayer(game), 3);
  EXPECT_EQ(game.playerTurn, 3);
  // The victim choice stood open on a turn that was passed over. It is closed on the way, or
  // player 3 would start with a choice opened for someone else.
  EXPECT_FALSE(game.markForKill);
  // Player 4 is skipped and is the last in the night order, so the scan runs off the end and
  // reports nobody rather than starting again from player 0.
  game.playerTurn = 4;
  EXPECT_EQ(TurnPlayer(game), kNobody);
}

// Only player 0 changes between the cases, as the choice is read from the side and the recognition
// of the player whose turn it is.
TEST(NightChoice, OpensByTheNightPlayersSideAndRecognition) {
  struct Case {
    bool sane, recognised, cantKill;
    NightChoice choice;
    bool guessOpen, victimOpen;
  };
  // A SANE player gets the funniest pick and a WILD one guesses until he has recognised his
  // partner, both through nightGuessBool. After that he gets the victim choice through
  // markForKill, unless cantKill is set, when neither flag opens.
  for (const Case& c : {Case{true, false, false, NightChoice::FunniestPick, true, false},
                        Case{false, false, false, NightChoice::PartnerGuess, true, false},
                        Case{false, true, false, NightChoice::Victim, false, true},
                        Case{false, true, true, NightChoice::NoKill, false, false}}) {
    GameState game = Table({c.sane ? "S" : "1", "1", "S", "S"}, Phase::Night);
    game.at(0).partnerGuessed = c.recognised;
    game.cantKill = c.cantKill;
    // This mark plays the part of one left by the turn before. Opening a choice has to clear it,
    // or it would be submitted together with the new player's own picks.
    game.at(2).cultGuess = true;
    EXPECT_EQ(OpenNightChoice(game), c.choice);
    EXPECT_EQ(game.nightGuessBool, c.guessOpen);
    EXPECT_EQ(game.markForKill, c.victimOpen);
    EXPECT_FALSE(game.at(2).cultGuess) << "the last turn's pick is gone";
  }
}

TEST(NightChoice, PicksWhomTheChoiceAllows) {
  struct Case {
    Pick pick;
    bool killThemselves;
    std::vector<bool> allowed;  // per player of S(chooser is 1), 1, 1, S, -S
  };
  // The chooser is player 1. A guess may name anyone but himself, the dead included, and a swap
  // only the living others. A victim must be alive: with cultistsCanKillThemselves on, that takes
  // in the chooser and his partner, and with it off only the living SANE players 0 and 3 remain.
  for (const Case& c : {Case{Pick::Guess, true, {true, false, true, true, true}},
                        Case{Pick::Swap, true, {true, false, true, true, false}},
                        Case{Pick::Victim, true, {true, true, true, true, false}},
                        Case{Pick::Victim, false, {true, false, false, true, false}}}) {
    GameState game = Table({"S", "1", "1", "S", "-S"}, Phase::Night);
    game.playerTurn = 1;
    // The option bears on victims alone: it is on in the guess and swap rows too, and the chooser
    // still may not pick himself there.
    game.options.cultistsCanKillThemselves = c.killThemselves;
    for (PlayerIndex player = 0; player < 5; ++player) {
      EXPECT_EQ(MayPick(game, c.pick, player), c.allowed[static_cast<std::size_t>(player)])
          << static_cast<int>(c.pick) << " of " << player;
    }
  }
}

TEST(FunniestPick, CountsEveryMarkedPlayerAndPassesTheTurn) {
  GameState game = Table({"S", "1", "S", "1"}, Phase::Night);
  OpenNightChoice(game);
  MarkPick(game, Pick::Guess, 1, true);
  // False says that no swap partner is needed, so the submission has already closed the choice and
  // passed the turn to player 1.
  EXPECT_FALSE(SubmitFunniestPick(game));
  EXPECT_EQ(game.at(1).timesGuessed, 1);
  // The two lists hold different things that both read 1 here: cultGuesses keeps the index of the
  // picked player, cultsGuessed the number of WILD players in that night's submission.
  EXPECT_EQ(game.at(0).cultGuesses, (std::vector<PlayerIndex>{1}));
  EXPECT_EQ(game.at(0).cultsGuessed, (std::vector<int>{1})) << "one WILD among the picks";
  EXPECT_EQ(game.playerTurn, 1);
  EXPECT_FALSE(game.nightGuessBool);
}

TEST(FunniestPick, UnderTheFunnySwapAsksForASwapPartner) {
  GameState game = Table({"S", "1", "S", "1"}, Phase::Night);
  // The option is stored as an int, so the enum value has to be cast before it is set.
  game.options.funniestPlayerPower = static_cast<int>(FunniestPower::FunnySwap);
  OpenNightChoice(game);
  MarkPick(game, Pick::Guess, 2, true);
  // A partner mark is planted before the submission to show that opening the swap choice clears
  // it.
  game.at(3).funnySwap = true;
  ASSERT_TRUE(SubmitFunniestPick(game));
  EXPECT_TRUE(game.funnySwap);
  EXPECT_FALSE(game.at(3).funnySwap) << "the choice opens with no partner marked";
  // The turn stays with player 0 while the swap is open. It passes only once PickFunnySwapPartner
  // has stored the partner.
  EXPECT_EQ(game.playerTurn, 0);
  // Guess and swap marks are kept apart, so player 2 can be the funniest pick and then the swap
  // partner as well.
  MarkPick(game, Pick::Swap, 2, true);
  PickFunnySwapPartner(game);
  EXPECT_EQ(game.at(0).funnySwappingPlayer, 2);
  EXPECT_FALSE(game.funnySwap);
  EXPECT_EQ(game.playerTurn, 1);
}

// The first partner to recognise the other makes the team's value 0.5, the second 1; a wrong guess
// changes nothing but is remembered as a guess.
TEST(PartnerGuess, RaisesTheTeamsRecognitionValue) {
  GameState game = Table({"1", "S", "1", "S"}, Phase::Night);
  // One value per team, with team 1 at index 0. Players 0 and 2 are its members and raise the same
  // entry.
  game.cultistsGuesses = {0};
  game.playerTurn = 0;
  OpenNightChoice(game);
  MarkPick(game, Pick::Guess, 1, true);
  EXPECT_EQ(SubmitPartnerGuess(game).right, false);
  EXPECT_FALSE(game.correctGuess);
  EXPECT_EQ(game.cultistsGuesses[0], 0);
  // The turn is set by hand to the other partner, so player 1's SANE turn needs no playing. The
  // choice has to be opened again for the new player, which also drops the mark on player 1.
  game.playerTurn = 2;
  OpenNightChoice(game);
  MarkPick(game, Pick::Guess, 0, true);
  const PartnerGuess right = SubmitPartnerGuess(game);
  EXPECT_TRUE(right.right);
  EXPECT_EQ(right.guessed, 0);
  // The value goes from 0 to 0.5 with the first recognition. Halves are exact in a float, so
  // comparing for equality is sound here.
  EXPECT_EQ(game.cultistsGuesses[0], 0.5f);
  EXPECT_TRUE(game.at(2).partnerGuessed && game.at(2).partnerGuessedInFirstRound);
  EXPECT_TRUE(game.markForKill) << "the victim choice opens in the same turn";
  // Player 0 guessed wrong before and is still without recognition, so opening his choice gives
  // him a partner guess again and not a victim.
  game.playerTurn = 0;
  OpenNightChoice(game);
  MarkPick(game, Pick::Guess, 2, true);
  SubmitPartnerGuess(game);
  EXPECT_EQ(game.cultistsGuesses[0], 1);
  // The history keeps the wrong guess of player 1 ahead of the right one, in the order they were
  // made.
  EXPECT_EQ(game.at(0).partnerGuesses, (std::vector<PlayerIndex>{1, 2}));
}

TEST(Victim, IsTheChoosersUnlessNobodyKills) {
  for (bool cantKill : {false, true}) {
    GameState game = Table({"1", "S", "1", "S"}, Phase::Night);
    // Recognition comes first, as an unrecognised WILD player would be given the partner guess
    // instead of the victim choice.
    game.at(0).partnerGuessed = true;
    game.cantKill = cantKill;
    OpenNightChoice(game);
    // The same pick is tried in both passes. Under cantKill no victim choice is open, and
    // ConfirmVictim must then leave both the chooser and player 3 untouched.
    MarkPick(game, Pick::Victim, 3, true);
    ConfirmVictim(game);
    EXPECT_EQ(game.at(0).playerMarkedForKill, cantKill ? kNobody : 3);
    EXPECT_EQ(game.at(3).marked, !cantKill);
    // The victim carries the number of the team that marked him, here 1. The value 0 stands for no
    // team, as it does for SANE players in the table.
    EXPECT_EQ(game.at(3).markedByCultNum, cantKill ? 0 : 1);
    // The turn passes either way, so a night without kills still runs through its players.
    EXPECT_EQ(game.playerTurn, 1);
  }
}

// A team still below 1 after its second night is out, and its members are among the shocked; with
// no team left the SANE team wins in the morning.
TEST(EndOfNight, ATeamNotFoundAfterTheSecondNightIsOut) {
  GameState game = Table({"1", "S", "1", "S", "S", "S"}, Phase::Night);
  game.cultistsGuesses = {0.5f};
  game.dayNum = 2;
  // A fixed seed keeps any draw the same from run to run.
  core::Random random(1);
  const NightEnd end = EndNight(game, random);
  EXPECT_EQ(game.phase, Phase::NightReport);
  // The report has one entry per team, in the order of cultistsGuesses. The victims are given by
  // name, which the table builds from the seat: players 0 and 2 are P0 and P2.
  EXPECT_EQ(end.teams, (std::vector<TeamNight>{TeamNight::Out}));
  EXPECT_EQ(end.victims, (std::vector<std::string>{"P0", "P2"}));
  // The end is already known when the night closes, but the phase is still the report. The result
  // is set only by ApplyMorning, which then has no next stage to give.
  EXPECT_TRUE(game.gameEnded);
  const MorningOutcome morning = ApplyMorning(game, random);
  EXPECT_FALSE(morning.next);
  EXPECT_EQ(game.result, Result::SaneWins);
}

// Under the extra IQ the funniest player shocked in the night is left out of the victims and is
// alive again in the morning, once.
TEST(EndOfNight, TheExtraIqRescuesTheFunniestPlayerOnce) {
  // The counter starts at 0 for a rescue still to be had and at 1 for one already spent. Every
  // expectation that compares protectedBefore with 0 changes between the two passes.
  for (int protectedBefore : {0, 1}) {
    GameState game = Table({"1", "1", "S", "S", "S", "S", "S"}, Phase::Night);
    game.options.funniestPlayerPower = static_cast<int>(FunniestPower::ExtraIQ);
    // A value of 1 means the team has found itself, so nobody is out for want of recognition and
    // the only shock is the chosen one.
    game.cultistsGuesses = {1};
    // The night reads the kill from the chooser's playerMarkedForKill. Setting it directly stands
    // in for opening the choice, marking and confirming.
    game.at(0).playerMarkedForKill = 3;
    game.at(3).timesGuessed = 2;
    game.at(3).funniestPlayerPowerUsed = protectedBefore;
    core::Random random(1);
    const NightEnd end = EndNight(game, random);
    // The shock lands in both passes, since the rescue waits for ApplyMorning. Between the two
    // calls a player due to be rescued is dead in the state though missing from the victims.
    EXPECT_FALSE(game.at(3).alive);
    // The flag is set even when the rescue is spent, so it does not tell whether he comes back;
    // funniestRescued does.
    EXPECT_TRUE(game.at(3).extraIQ);
    EXPECT_EQ(end.funniestRescued, protectedBefore == 0);
    EXPECT_EQ(end.victims.empty(), protectedBefore == 0);
    const MorningOutcome morning = ApplyMorning(game, random);
    EXPECT_EQ(morning.rescued, protectedBefore == 0);
    EXPECT_EQ(game.at(3).alive, protectedBefore == 0);
    // Both passes end at 1: the rescue raises the counter from 0, and a spent one is not counted
    // again.
    EXPECT_EQ(game.at(3).funniestPlayerPowerUsed, 1);
  }
}

// One morning to play. The values and dayNum describe the night just ended, while next, phase and
// dayAfter are what ApplyMorning should make of them.
struct MorningCase {
  const char* name;
  GameState game;
  std::vector<float> values;
  int dayNum;
  Morning next;
  Phase phase;
  // The day number rises only when another day follows, as from 2 to 3 for the vote. It stays put
  // for the sudden death and the summary.
  int dayAfter;
};

class MorningLeads : public testing::TestWithParam<MorningCase> {};

TEST_P(MorningLeads, ToTheNextDayTheSuddenDeathOrTheEnd) {
  // A copy, because the parameter is const and the game is changed below.
  MorningCase c = GetParam();
  c.game.phase = Phase::NightReport;
  c.game.cultistsGuesses = c.values;
  c.game.dayNum = c.dayNum;
  // With a common word for each day and a single word to draw from, the expected word is certain.
  c.game.options.sameCommonWord = false;
  c.game.options.difficulty = 1;
  c.game.words = {"PEAR"};
  core::Random random(1);
  const MorningOutcome morning = ApplyMorning(c.game, random);
  // The test has to stop here if there is no next stage, as the value is dereferenced on the next
  // line.
  ASSERT_TRUE(morning.next);
  EXPECT_EQ(*morning.next, c.next);
  EXPECT_EQ(c.game.phase, c.phase);
  EXPECT_EQ(c.game.dayNum, c.dayAfter);
  if (c.phase == Phase::Morning || c.phase == Phase::DayVote) {
    EXPECT_EQ(morning.commonWords, (std::vector<std::string>{"PEAR"})) << "each day has its own";
  }
}

// The first two cases differ in the team's value: at 0.5 the words go on, at 1 the vote comes
// straight away. The others turn on the living: three of five with value 0 go on without kills,
// three of six with value 1 go to the sudden death, and one alone ends the game. The names become
// part of the test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Mornings, MorningLeads,
                         testing::Values(MorningCase{"WordsWhileTheTeamSearches",
                                                     Table({"1", "1", "S", "S", "S", "S"}),
                                                     {0.5f},
                                                     1,
                                                     Morning::DayWithWords,
                                                     Phase::Morning,
                                                     2},
                                         MorningCase{"TheVoteOnceFound",
                                                     Table({"1", "1", "S", "S", "S", "-S"}),
                                                     {1},
                                                     2,
                                                     Morning::DayVote,
                                                     Phase::DayVote,
                                                     3},
                                         MorningCase{"FiveDownToThreeGoOnWithoutKills",
                                                     Table({"1", "1", "S", "-S", "-S"}),
                                                     {0},
                                                     1,
                                                     Morning::DayWithWordsNoKills,
                                                     Phase::Morning,
                                                     2},
                                         MorningCase{"ThreeLeftFound",
                                                     Table({"1", "1", "S", "-S", "-S", "-S"}),
                                                     {1},
                                                     2,
                                                     Morning::SuddenDeath,
                                                     Phase::SuddenDeath,
                                                     2},
                                         MorningCase{"OneLeft",
                                                     Table({"1", "-1", "-S", "-S"}),
                                                     {1},
                                                     3,
                                                     Morning::LastPlayerDecides,
                                                     Phase::Summary,
                                                     3}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Morning, FromTheThirdDayPassesTheDeadOver) {
  GameState game = Table({"1", "1", "-S", "S", "S", "S"}, Phase::NightReport);
  game.cultistsGuesses = {1};
  // This morning opens day 3, from which the dead player 2 is skipped at night while the living
  // player 3 keeps his turn.
  game.dayNum = 2;
  core::Random random(1);
  ApplyMorning(game, random);
  EXPECT_TRUE(game.at(2).skipPlayer);
  EXPECT_FALSE(game.at(3).skipPlayer);
  // The same table with dayNum left as it starts, so only the day number differs from the game
  // above.
  GameState second = Table({"1", "1", "-S", "S", "S", "S"}, Phase::NightReport);
  second.cultistsGuesses = {1};
  ApplyMorning(second, random);
  EXPECT_FALSE(second.at(2).skipPlayer) << "the second day still takes the dead's night turns";
}

// The parameterised case checks the stage that is returned. This one checks the flag left in the
// game, which OpenNightChoice later reads to give NoKill instead of a victim choice.
TEST(Morning, FiveDownToThreeOnTheFirstDayEndsTheKills) {
  GameState game = Table({"1", "1", "S", "-S", "-S"}, Phase::NightReport);
  game.cultistsGuesses = {0};
  core::Random random(1);
  ApplyMorning(game, random);
  EXPECT_TRUE(game.cantKill);
}

}  // namespace
}  // namespace ww::rules
