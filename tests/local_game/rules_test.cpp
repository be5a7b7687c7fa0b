// The local game's rules: table sizes, the night order round the table, and word draws that never
// deal a word twice or a blank one.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>

#include "local_game/rules.h"

namespace ww::local_game {
namespace {

// Checks the rule functions directly on plain values, with no app or scene. Table sizes and night
// orders run as parameterised cases that pair an input with its expected result. The word draws
// share state instead: each DrawWord call takes entries out of the word list and consults the
// words already drawn, so the tests pass the same two vectors from call to call.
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

// The minimum is 2 * teams + 2, so 3 teams need 8 players. A stored count outside 1 to 6 falls
// back to one team and is not clamped: 7 gives 1 team and 4 players, not 6 and 14.
INSTANTIATE_TEST_SUITE_P(Teams, TableSize,
                         testing::Values(TeamsCase{1, 1, 4}, TeamsCase{3, 3, 8}, TeamsCase{6, 6, 14},
                                         TeamsCase{0, 1, 4}, TeamsCase{7, 1, 4}, TeamsCase{-2, 1, 4}));

struct OrderCase {
  const char* name;
  std::vector<int> seats;  // seat positions (0 to 15) in seating order
  // Indexes into seats, not seat positions.
  std::vector<std::size_t> order;
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class NightOrderCase : public testing::TestWithParam<OrderCase> {};

TEST_P(NightOrderCase, GoesRoundTheTableFromTheFirstSeatedPlayer) {
  EXPECT_EQ(NightOrder(GetParam().seats), GetParam().order);
}

// In the first case the order starts at seat 8 (index 0), climbs through seats 9, 11, 13 and 15
// (indexes 6, 4, 7, 2), then wraps to seats 2, 4 and 5 (indexes 1, 3, 5).
INSTANTIATE_TEST_SUITE_P(
    Tables, NightOrderCase,
    testing::Values(
        // seats 9, 3, 16, 5, 12, 6, 10, 14 (numbers from 1): 9, 10, 12, 14, 16, 3, 5, 6
        OrderCase{"WrapsAfterTheLastSeat", {8, 2, 15, 4, 11, 5, 9, 13}, {0, 6, 4, 7, 2, 1, 3, 5}},
        OrderCase{"AlreadyInOrder", {0, 1, 2, 3}, {0, 1, 2, 3}},
        OrderCase{"FirstOnTheLastSeat", {15, 0, 14}, {0, 1, 2}}, OrderCase{"Empty", {}, {}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(DrawWord, UpperCasesAndRemovesTheDrawnEntry) {
  core::Random random(1);
  std::vector<std::string> words{"apple"};
  std::vector<std::string> drawn;
  EXPECT_EQ(DrawWord(words, random, drawn), "APPLE");
  EXPECT_TRUE(words.empty());
  EXPECT_EQ(DrawWord(words, random, drawn), std::nullopt);
}

// Whatever the seed, repeats (in any case) and blank entries are passed over, never dealt.
TEST(DrawWord, NeverDealsARepeatOrABlankEntry) {
  for (std::uint64_t seed = 0; seed < 50; ++seed) {
    core::Random random(seed);
    std::vector<std::string> words{"apple", "", "APPLE", "  ", "Ápple", "ápple", "pear", "Pear", "\r"};
    std::vector<std::string> drawn;
    std::vector<std::string> dealt;
    while (auto word = DrawWord(words, random, drawn)) dealt.push_back(*word);
    std::sort(dealt.begin(), dealt.end());
    // Sorted first because the deal order depends on the seed. ÁPPLE comes last since its first
    // UTF-8 byte is above any ASCII letter; it is a different word from APPLE, yet its two
    // spellings count as one.
    EXPECT_EQ(dealt, (std::vector<std::string>{"APPLE", "PEAR", "ÁPPLE"})) << "seed " << seed;
  }
}

// The drawn list holds upper-case forms, so both spellings match PLUM and the draw ends with no
// word although the list had entries.
TEST(DrawWord, ADrawnWordIsNotDrawnAgainFromAnotherList) {
  core::Random random(3);
  std::vector<std::string> drawn{"PLUM"};
  std::vector<std::string> words{"plum", "Plum"};
  EXPECT_EQ(DrawWord(words, random, drawn), std::nullopt);
}

TEST(DistinctWords, CountsWhatTheDrawsCanDeal) {
  EXPECT_EQ(DistinctWords({"apple", "APPLE", "", " ", "pear"}), 2u);
  EXPECT_EQ(DistinctWords({""}), 0u);
  EXPECT_EQ(DistinctWords({}), 0u);
}

}  // namespace
}  // namespace ww::local_game
