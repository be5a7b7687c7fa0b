// The dictionary table's fixed positions and the word-list line format.
#include "text/dictionary/dictionary_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace ww::text {
namespace {

// Positions are written out as numbers because they are a fixed contract: inserting or reordering
// a name shifts the ones after it and breaks a case here.
TEST(DictionaryTable, PositionsThatStoredChoicesAndFileNamesDependOn) {
  // With 58 names the last valid position is 57, so -1 and 58 lie just outside the two ends and
  // must give an empty name.
  ASSERT_EQ(kDictionaryNames.size(), 58u);
  struct Case {
    int position;
    std::string_view name;
  };
  for (const Case& c : std::vector<Case>{{0, "Afrikaans"},
                                         {12, "Czech"},
                                         {15, "English - Extended dictionary"},
                                         {16, "English - Kids friendly basic dictionary"},
                                         {26, "Hungarian - Bővített szótár"},
                                         {27, "Hungarian - Gyerekbarát egyszerű szótár"},
                                         {28, "Hungarian - Szalonképtelen szótár (saját felelősségre)"},
                                         {46, "SerboCroatian"},
                                         {57, "Vietnamese"},
                                         {-1, ""},
                                         {58, ""}}) {
    EXPECT_EQ(DictionaryName(c.position), c.name) << c.position;
  }
  // The set drops duplicates, so equal sizes prove that no two positions share a name.
  std::set<std::string_view> distinct(kDictionaryNames.begin(), kDictionaryNames.end());
  EXPECT_EQ(distinct.size(), kDictionaryNames.size());
  EXPECT_EQ(kLanguageNames[0], "english");
  EXPECT_EQ(kLanguageNames[1], "hungarian");
}

TEST(SplitWordList, SplitsAtLineFeedsOnlyAndKeepsEntriesAsRead) {
  struct Case {
    std::string text;
    std::vector<std::string> entries;
  };
  // The entry count is the number of line feeds plus one: "a\nb\n" has two and gives three
  // entries, the last one empty. A carriage return stays on its entry, and a byte order mark is
  // dropped at the start of the text but kept elsewhere.
  const std::vector<Case> cases = {
      {"a\nb\n", {"a", "b", ""}},
      {"a\r\nb\r\nc", {"a\r", "b\r", "c"}},
      {"\xEF\xBB\xBFkutya\nmacska", {"kutya", "macska"}},
      {"a\n\nb", {"a", "", "b"}},
      {" spaced word \nx\xEF\xBB\xBF", {" spaced word ", "x\xEF\xBB\xBF"}},
      {"", {""}},
      {"\n", {"", ""}},
      {"single", {"single"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitWordList(c.text), c.entries) << c.text;
}

}  // namespace
}  // namespace ww::text
