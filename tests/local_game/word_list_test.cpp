// The dictionary as the deal draws from it: upper-cased entries, and no repeat or blank entry dealt.
#include "local_game/word_list.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "rules/deal.h"

namespace ww::local_game {
namespace {

using rules::DrawWord;

TEST(DrawWord, UpperCasesAndRemovesTheDrawnEntry) {
  core::Random random(1);
  std::vector<std::string> words = DrawableWords({"apple"});
  std::vector<std::string> drawn;
  EXPECT_EQ(DrawWord(words, random, drawn), "APPLE");
  EXPECT_TRUE(words.empty());
  EXPECT_EQ(DrawWord(words, random, drawn), std::nullopt);
}

// Whatever the seed, repeats (in any case) and blank entries are passed over, never dealt.
TEST(DrawWord, NeverDealsARepeatOrABlankEntry) {
  for (std::uint64_t seed = 0; seed < 50; ++seed) {
    core::Random random(seed);
    std::vector<std::string> words =
        DrawableWords({"apple", "", "APPLE", "  ", "Ápple", "ápple", "pear", "Pear", "\r"});
    std::vector<std::string> drawn;
    std::vector<std::string> dealt;
    while (auto word = DrawWord(words, random, drawn)) dealt.push_back(*word);
    std::sort(dealt.begin(), dealt.end());
    EXPECT_EQ(dealt, (std::vector<std::string>{"APPLE", "PEAR", "ÁPPLE"})) << "seed " << seed;
  }
}

TEST(DrawableWords, KeepEveryEntrysPlaceSoTheDrawsAreTheFilesOwn) {
  EXPECT_EQ(DrawableWords({"apple", " ", "Ápple", "", "3"}),
            (std::vector<std::string>{"APPLE", "", "ÁPPLE", "", "3"}));
  EXPECT_EQ(rules::DistinctWords(DrawableWords({"apple", "APPLE", "", " ", "pear"})), 2u);
}

}  // namespace
}  // namespace ww::local_game
