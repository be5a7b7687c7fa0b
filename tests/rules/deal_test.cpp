// The deal: table sizes, the night order round the table, word draws that never deal a word twice
// or a blank one, the roles and their pairs, and the common words.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "rules/deal.h"

namespace ww::rules {
namespace {

struct TeamsCase {
  int stored;
  int teams;
  int minimum;
};

void PrintTo(const TeamsCase& c, std::ostream* out) { *out << "stored " << c.stored; }

class TableSize : public testing::TestWithParam<TeamsCase> {};

TEST_P(TableSize, TwoPlayersPerTeamAndTwoMore) {
  EXPECT_EQ(ValidTeams(GetParam().stored), GetParam().teams);
  EXPECT_EQ(MinimumPlayers(GetParam().stored), GetParam().minimum);
}

INSTANTIATE_TEST_SUITE_P(Teams, TableSize,
                         testing::Values(TeamsCase{1, 1, 4}, TeamsCase{3, 3, 8}, TeamsCase{6, 6, 14},
                                         TeamsCase{0, 1, 4}, TeamsCase{7, 1, 4}, TeamsCase{-2, 1, 4}));

struct OrderCase {
  const char* name;
  std::vector<int> seats;  // seat positions (0 to 15) in seating order
  std::vector<std::size_t> order;
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class NightOrderCase : public testing::TestWithParam<OrderCase> {};

TEST_P(NightOrderCase, GoesRoundTheTableFromTheFirstSeatedPlayer) {
  EXPECT_EQ(NightOrder(GetParam().seats), GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, NightOrderCase,
    testing::Values(
        // seats 9, 3, 16, 5, 12, 6, 10, 14 (numbers from 1): 9, 10, 12, 14, 16, 3, 5, 6
        OrderCase{"WrapsAfterTheLastSeat", {8, 2, 15, 4, 11, 5, 9, 13}, {0, 6, 4, 7, 2, 1, 3, 5}},
        OrderCase{"AlreadyInOrder", {0, 1, 2, 3}, {0, 1, 2, 3}},
        OrderCase{"FirstOnTheLastSeat", {15, 0, 14}, {0, 1, 2}}, OrderCase{"Empty", {}, {}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(DrawWord, ADrawnWordIsNotDrawnAgainFromAnotherList) {
  core::Random random(3);
  std::vector<std::string> drawn{"PLUM"};
  std::vector<std::string> words{"PLUM", "PLUM"};
  EXPECT_EQ(DrawWord(words, random, drawn), std::nullopt);
}

// A table of players in seating order, with the options' teams and a word list.
GameState Seated(int players, int teams, std::vector<std::string> words) {
  GameState game;
  game.options.numberOfCults = teams;
  game.players.resize(static_cast<std::size_t>(players));
  game.words = std::move(words);
  return game;
}

// Whatever the seed, every team has two members who share its distinct secret word, the team
// number is that word's place, and everyone else is SANE.
TEST(Deal, PairsTheWildThroughTheirTeamWords) {
  struct Case {
    int players;
    int teams;
  };
  for (const auto& [players, teams] : {Case{4, 1}, Case{8, 2}, Case{9, 3}, Case{14, 6}, Case{16, 6}}) {
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
      core::Random random(seed);
      GameState game = Seated(players, teams, {"A", "B", "C", "D", "E", "F", "G", "H", "I"});
      ASSERT_TRUE(SetSecretWords(game, random));
      DealRoles(game, random);
      ASSERT_EQ(game.secretWords.size(), static_cast<std::size_t>(teams));
      EXPECT_EQ(game.cultistsGuesses, std::vector<float>(static_cast<std::size_t>(teams), 0.0f));
      std::vector<int> members(static_cast<std::size_t>(teams) + 1, 0);
      for (const PlayerState& player : game.players) {
        ++members[static_cast<std::size_t>(player.cultNumber)];
        if (player.goodOrientation) {
          EXPECT_EQ(player.cultNumber, 0);
          EXPECT_EQ(player.orientation, "SANE");
        } else {
          EXPECT_EQ(player.orientation, game.secretWords[static_cast<std::size_t>(player.cultNumber - 1)]);
        }
      }
      EXPECT_EQ(members[0], players - 2 * teams) << players << " players, seed " << seed;
      for (int team = 1; team <= teams; ++team) EXPECT_EQ(members[static_cast<std::size_t>(team)], 2);
    }
  }
}

TEST(Deal, ASecretWordThatRunsOutIsReported) {
  core::Random random(1);
  GameState game = Seated(6, 2, {"A", "", "A"});
  EXPECT_FALSE(SetSecretWords(game, random));
  EXPECT_EQ(game.secretWords, (std::vector<std::string>{"A"}));
}

TEST(Deal, NumbersEachTeamsMembersInNightOrder) {
  GameState game = Seated(5, 2, {});
  const int teams[] = {2, 0, 1, 2, 1};
  for (std::size_t i = 0; i < 5; ++i) game.players[i].cultNumber = teams[i];
  BuildNightOrder(game, {8, 2, 15, 4, 11});
  ASSERT_EQ(game.nightOrder, (std::vector<PlayerIndex>{0, 4, 2, 1, 3}));
  NumberTeamMembers(game);
  const int places[] = {1, 0, 2, 2, 1};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(game.players[i].playerNumInCult, places[i]) << i;
}

// The common words never repeat a secret word; two of them are the game's first and second.
TEST(Deal, CommonWordsAreNewWordsOfTheDifficulty) {
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    core::Random random(seed);
    GameState game = Seated(4, 1, {"A", "B", "C"});
    game.options.difficulty = 2;
    ASSERT_TRUE(SetSecretWords(game, random));
    const auto words = DrawCommonWords(game, random);
    ASSERT_TRUE(words);
    EXPECT_EQ(*words, (std::vector<std::string>{game.firstCommonWord, game.secondCommonWord}));
    EXPECT_NE(game.firstCommonWord, game.secretWords[0]);
    EXPECT_NE(game.secondCommonWord, game.secretWords[0]);
    EXPECT_FALSE(DrawCommonWords(game, random)) << "the list is used up";
  }
  GameState none = Seated(4, 1, {"A"});
  core::Random random(1);
  EXPECT_FALSE(DrawCommonWords(none, random)) << "difficulty 0 draws nothing";
  EXPECT_EQ(none.words.size(), 1u);
}

TEST(DistinctWords, CountsWhatTheDrawsCanDeal) {
  EXPECT_EQ(DistinctWords({"APPLE", "APPLE", "", "PEAR"}), 2u);
  EXPECT_EQ(DistinctWords({""}), 0u);
  EXPECT_EQ(DistinctWords({}), 0u);
}

}  // namespace
}  // namespace ww::rules
