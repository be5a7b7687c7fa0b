// The day's rules: the votes an accusation needs at every size of the living table, the
// accusation's votes and failure, where a shock leads at every number of players left, and the
// end of the vote summary.
#include "rules/day_vote.h"

#include <gtest/gtest.h>

#include "rules/table.h"

#include "rules/morning.h"

namespace ww::rules {
namespace {

// The number needed is half of the living rounded down, plus one: 5 living need 3, 6 need 4. The
// accused counts among the living although his own vote is never taken, so at a table of two the
// one other player cannot reach the 2 needed.
TEST(VotesNeeded, MoreThanHalfOfTheLivingTheAccusedIncluded) {
  struct Case {
    int living;
    int needed;
  };
  for (const auto& [living, needed] :
       {Case{2, 2}, Case{3, 2}, Case{4, 3}, Case{5, 3}, Case{6, 4}, Case{7, 4}, Case{8, 5}, Case{9, 5},
        Case{10, 6}, Case{11, 6}, Case{12, 7}, Case{13, 7}, Case{14, 8}, Case{15, 8}, Case{16, 9}}) {
    EXPECT_EQ(VotesNeeded(living), needed) << living << " living";
  }
}

// The loop starts at 0 so that an empty table and a lone survivor are covered too: neither is a
// sudden death, and the shock cases below send both straight to the summary.
TEST(SuddenDeathSize, TwoOrThreeLivingPlayers) {
  for (int living = 0; living <= 16; ++living) {
    EXPECT_EQ(SuddenDeathSize(living), living == 2 || living == 3) << living << " living";
  }
}

// One table and the players shocked at it, followed by what ShockPlayers must leave. In the table
// strings S is a SANE player, a number is a WILD player of that team, and a minus sign marks a
// player already dead.
struct ShockCase {
  const char* name;
  GameState game;
  std::vector<PlayerIndex> shocked;
  Phase phase;
  bool suddenDeath;
  Result result;
  PlayerIndex member;
};

class ShockLeads : public testing::TestWithParam<ShockCase> {};

TEST_P(ShockLeads, ToTheSummaryTheSuddenDeathOrTheVoteSummary) {
  // A copy, because ShockPlayers changes the game and the test parameter is const.
  ShockCase c = GetParam();
  core::Random random(1);
  const Shock shock = ShockPlayers(c.game, c.shocked, random);
  for (PlayerIndex player : c.shocked) EXPECT_FALSE(c.game.at(player).alive);
  EXPECT_EQ(c.game.phase, c.phase);
  // Checked apart from the phase because the two can differ: with two partners left the shock
  // reports a sudden death, yet the game is already in the summary.
  EXPECT_EQ(shock.suddenDeath, c.suddenDeath);
  EXPECT_EQ(c.game.result, c.result);
  EXPECT_EQ(c.game.winningMember, c.member);
  // EndVoteSummary reads this count later to choose between another vote and the night, so it has
  // to match the number shocked here.
  EXPECT_EQ(c.game.shockedInVote, static_cast<int>(c.shocked.size()));
}

// The size left decides unless a side has already won. Seven players less two leave five and the
// vote summary; five less two leave three and the sudden death. LastWild ends with four alive,
// because the other member of team 1 was dead before. TwoLeft and TwoPartnersLeft differ only in
// the teams of the survivors: 1 and 2 must play on, while two of team 1 win at once. When nobody
// is left the SANE win.
INSTANTIATE_TEST_SUITE_P(
    Tables, ShockLeads,
    testing::Values(
        ShockCase{"LastWild",
                  Table({"S", "S", "1", "S", "S", "-1"}),
                  {2},
                  Phase::Summary,
                  false,
                  Result::SaneWins,
                  kNobody},
        ShockCase{"FiveLeft",
                  Table({"S", "S", "1", "S", "S", "1", "S"}),
                  {0, 1},
                  Phase::VoteSummary,
                  false,
                  Result::Undecided,
                  kNobody},
        ShockCase{"FourLeft",
                  Table({"S", "S", "1", "S", "S", "1"}),
                  {0, 1},
                  Phase::VoteSummary,
                  false,
                  Result::Undecided,
                  kNobody},
        ShockCase{"ThreeLeft",
                  Table({"S", "S", "1", "S", "1"}),
                  {0, 1},
                  Phase::SuddenDeath,
                  true,
                  Result::Undecided,
                  kNobody},
        ShockCase{"TwoLeft",
                  Table({"S", "1", "S", "2"}),
                  {0, 2},
                  Phase::SuddenDeath,
                  true,
                  Result::Undecided,
                  kNobody},
        ShockCase{"TwoPartnersLeft",
                  Table({"S", "1", "S", "1"}),
                  {0, 2},
                  Phase::Summary,
                  true,
                  Result::TeamWins,
                  1},
        ShockCase{
            "OneLeft", Table({"1", "S", "2", "-S"}), {0, 1}, Phase::Summary, false, Result::TeamWins, 2},
        ShockCase{
            "NoneLeft", Table({"1", "S", "-S"}), {0, 1}, Phase::Summary, false, Result::SaneWins, kNobody}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Accusation, CountsTheVotesUntilTheyAreEnough) {
  // Seven seats but six living, since the last player is dead, so the accusation needs 6 / 2 + 1 =
  // 4 votes.
  GameState game = Table({"S", "S", "1", "S", "S", "1", "-S"});
  OpenAccusation(game, 2);
  EXPECT_EQ(game.phase, Phase::Accusation);
  EXPECT_EQ(game.votesNeeded, 4);
  EXPECT_EQ(VoteForAccused(game, 4), AccusationVote::Counted);
  EXPECT_EQ(game.playerStartedAccusation, 4);
  EXPECT_EQ(VoteForAccused(game, 4), AccusationVote::Ignored) << "a second vote of the same player";
  EXPECT_EQ(VoteForAccused(game, 2), AccusationVote::Ignored) << "the accused";
  EXPECT_EQ(VoteForAccused(game, 6), AccusationVote::Ignored) << "a dead player";
  // The three ignored votes left the count at 1. Players 0, 1 and 3 then bring it to 2, 3 and 4,
  // and only the vote that reaches the needed number answers Enough.
  EXPECT_EQ(game.accusedPlayerVotes, 1);
  EXPECT_EQ(VoteForAccused(game, 0), AccusationVote::Counted);
  EXPECT_EQ(VoteForAccused(game, 1), AccusationVote::Counted);
  EXPECT_EQ(VoteForAccused(game, 3), AccusationVote::Enough);
  EXPECT_EQ(game.playerStartedAccusation, 4) << "the first voter started it";
  CloseAccusation(game);
  EXPECT_EQ(game.phase, Phase::DayVote);
}

// Eight living players need five votes, so even the largest case, three, stays short and the
// accusation can run out.
TEST(Accusation, ThatRunsOutFailsAndCountsAsFailedWithTwoVotes) {
  for (int votes : {0, 1, 2, 3}) {
    GameState game = Table({"S", "S", "1", "S", "S", "1", "S", "S"});
    OpenAccusation(game, 2);
    // Voters are 0, 1 and 7: the third would be player 2, the accused, whose vote is ignored and
    // would leave the count at two.
    for (int v = 0; v < votes; ++v) VoteForAccused(game, v == 2 ? 7 : v);
    AccusationRanOut(game);
    EXPECT_EQ(game.failedAccusations, votes >= 2 ? 1 : 0) << votes << " votes";
    EXPECT_EQ(VoteForAccused(game, 4), AccusationVote::Ignored) << "a vote after the failure";
    EXPECT_EQ(game.accusedPlayerVotes, votes);
    // The new accusation is opened straight on the failed one, without CloseAccusation, so opening
    // alone must lift the block on votes.
    OpenAccusation(game, 3);
    EXPECT_EQ(VoteForAccused(game, 4), AccusationVote::Counted) << "a new accusation takes votes again";
  }
}

TEST(VoteSummary, GoesBackToTheVoteAfterSeveralShockedAndOtherwiseToTheNight) {
  struct Case {
    int shocked;
    Phase next;
  };
  for (const auto& [shocked, next] :
       {Case{0, Phase::Night}, Case{1, Phase::Night}, Case{2, Phase::DayVote}}) {
    GameState game = Table({"S", "S", "1", "S", "S", "1"}, Phase::VoteSummary);
    game.shockedInVote = shocked;
    // The turn and the picks start away from zero, so the checks below can tell that going to the
    // night resets them.
    game.playerTurn = 4;
    game.at(1).timesGuessed = 2;
    EndVoteSummary(game);
    EXPECT_EQ(game.phase, next) << shocked << " shocked";
    // When the day goes on to another vote, nothing is asked of the turn or the picks.
    if (next != Phase::Night) continue;
    EXPECT_EQ(game.playerTurn, 0);
    EXPECT_EQ(game.at(1).timesGuessed, 0);
  }
}

TEST(Words, RevealedWithoutALivingWildEndTheGame) {
  GameState searching = Table({"S", "1", "S", "1", "S"}, Phase::DayWords);
  core::Random random(1);
  RevealWords(searching, random);
  EXPECT_EQ(searching.phase, Phase::DayVote);
  // Both WILD players are dead here, yet StartWriting still opens the words phase; the win is
  // declared only when the words are revealed.
  GameState won = Table({"S", "-1", "S", "-1", "S"}, Phase::Morning);
  StartWriting(won);
  EXPECT_EQ(won.phase, Phase::DayWords);
  RevealWords(won, random);
  EXPECT_EQ(won.phase, Phase::Summary);
  EXPECT_EQ(won.result, Result::SaneWins);
}

}  // namespace
}  // namespace ww::rules
