// Unicode-aware regular expressions: classes, case folding, whole matches, groups, replacement.
#include "platform/codec/regex.h"

#include <gtest/gtest.h>

#include <utility>

namespace ww::codec {
namespace {

// Compiles patterns and checks whole matches, searches, replacements and error texts, mostly on
// text outside ASCII. Most tests go through Must, which records a failure for a pattern that does
// not compile and hands back one that can never match, so the test carries on without an empty
// optional. Offsets are byte positions in the UTF-8 subject, not character counts. Bad patterns
// and bad replacement templates are reported through empty optionals.
Regex Must(std::string_view pattern, unsigned flags = Regex::kNone) {
  std::string error;
  std::optional<Regex> regex = Regex::Compile(pattern, flags, &error);
  if (!regex) ADD_FAILURE() << pattern << ": " << error;
  return regex ? std::move(*regex) : *Regex::Compile("(*FAIL)");
}

std::vector<std::string> Texts(const std::vector<Regex::Match>& matches) {
  std::vector<std::string> texts;
  // Group 0 is the text of the whole match; captures start at 1.
  for (const Regex::Match& m : matches) texts.push_back(m.groups.at(0));
  return texts;
}

// whole is the expected answer of Matches, which is true only if the pattern covers the entire
// subject.
struct MatchCase {
  const char* pattern;
  unsigned flags;
  const char* subject;
  bool whole;
};

TEST(Regex, UnicodeClassesCaseFoldingAndWholeMatch) {
  // "a|ab" on "ab" is the telling case: the first alternative matches just "a", so the engine has
  // to go on to the second instead of comparing the length of its first match. "a\xFF" is false
  // because the subject is not valid UTF-8.
  const MatchCase cases[] = {
      {"\\p{L}+", Regex::kNone, "tűzoltó", true},
      {"\\p{L}+", Regex::kNone, "tűz1", false},
      {"\\w", Regex::kNone, "ő", true},
      {"\\w+", Regex::kNone, "Ёлка", true},
      {"\\d", Regex::kNone, "٣", true},
      {"\\s", Regex::kNone, "\u3000", true},
      {"[[:alpha:]]+", Regex::kNone, "árvíz", true},
      {"\\bő\\b", Regex::kNone, "ő", true},
      {"árvíztűrő", Regex::kCaseless, "ÁRVÍZTŰRŐ", true},
      {"σ+", Regex::kCaseless, "Σςσ", true},
      {"árvíztűrő", Regex::kNone, "ÁRVÍZTŰRŐ", false},
      {"a+", Regex::kNone, "aaab", false},
      {"a+", Regex::kNone, "baaa", false},
      {"a|ab", Regex::kNone, "ab", true},
      {"a.b", Regex::kNone, "a\nb", false},
      {"a.b", Regex::kDotAll, "a\nb", true},
      {"a b # comment", Regex::kExtended, "ab", true},
      {".", Regex::kNone, "😀", true},
      {"\\p{L}", Regex::kNone, "a\xFF", false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(Must(c.pattern, c.flags).Matches(c.subject), c.whole) << c.pattern << " on " << c.subject;
  }
}

TEST(Regex, SearchReturnsFirstMatchWithGroups) {
  const Regex name = Must("(\\p{Lu})(\\p{Ll}+)(!)?");
  const auto match = name.Search("xx Ödön és Éva");
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->offset, 3u);
  // The optional third group took no part, yet it keeps its place as an empty string, so group
  // numbers stay usable as indexes.
  EXPECT_EQ(match->groups, (std::vector<std::string>{"Ödön", "Ö", "dön", ""}));
  EXPECT_FALSE(name.Search("csupa kisbetű").has_value());
  EXPECT_FALSE(Must("^b").Search("a\nb").has_value());
  // Offset 2 is the position after "a\n"; without kMultiline, ^ holds only at the start of the
  // subject.
  EXPECT_EQ(Must("^b", Regex::kMultiline).Search("a\nb")->offset, 2u);
}

TEST(Regex, FindAllSkipsInvalidBytesAndStepsOverWholeCharacters) {
  EXPECT_EQ(Texts(Must("\\p{L}+").FindAll("árvíz 123 tűrő")), (std::vector<std::string>{"árvíz", "tűrő"}));
  // The literal is split because \xFF followed directly by "cd" would be read as one longer hex
  // escape. The bad byte ends the first match and the search resumes after it.
  EXPECT_EQ(Texts(Must("\\p{L}+").FindAll("ab\xFF"
                                          "cd")),
            (std::vector<std::string>{"ab", "cd"}));
  EXPECT_TRUE(Must("z").FindAll("abc").empty());
  // Empty matches: one per position, positions on character boundaries ("ő" is two bytes).
  const auto empties = Must("x*").FindAll("aőx");
  std::vector<std::size_t> offsets;
  for (const auto& m : empties) offsets.push_back(m.offset);
  // "a" is at 0, "ő" fills bytes 1 and 2, "x" is at 3 and the subject ends at 4. No match may
  // start at 2, inside a character. The match at 3 takes the "x", and the end still gives an empty
  // one.
  EXPECT_EQ(offsets, (std::vector<std::size_t>{0, 1, 3, 4}));
  EXPECT_EQ(Texts(empties), (std::vector<std::string>{"", "", "x", ""}));
}

TEST(Regex, ReplaceAllWithGroupReferences) {
  const Regex pair = Must("(?<user>\\p{L}+)@(\\p{L}+)");
  EXPECT_EQ(pair.ReplaceAll("ödön@példa, éva@hu", "$2 at ${1}"), "példa at ödön, hu at éva");
  // A group can be named as well as numbered, and $$ stands for one dollar sign, so "$$1" is not a
  // reference.
  EXPECT_EQ(pair.ReplaceAll("ödön@példa", "${user} costs $$1"), "ödön costs $1");
  EXPECT_EQ(pair.ReplaceAll("nothing here", "x"), "nothing here");
  // The empty pattern matches at 0, 1 and 2, which puts a dash before, between and after the two
  // letters.
  EXPECT_EQ(Must("").ReplaceAll("ab", "-"), "-a-b-");
  EXPECT_EQ(Must("(x)?y").ReplaceAll("y", "[$1]"), "[]");
  // Far longer than the subject, so the output buffer has to grow.
  const std::string longer(500, 'w');
  EXPECT_EQ(Must("\\p{L}").ReplaceAll("őő", longer), longer + longer);
  // The pattern has two groups, so $7 refers to nothing, and "${1" is never closed. Both refuse
  // the whole replacement rather than copy the template text.
  EXPECT_EQ(pair.ReplaceAll("a@b", "$7"), std::nullopt);
  EXPECT_EQ(pair.ReplaceAll("a@b", "${1"), std::nullopt);
}

TEST(Regex, BadPatternsReportTheirError) {
  const char* patterns[] = {"(abc", "[a-", "a{2,1}", "\\p{NoSuchScript}", "*a", "(?<n>a)(?<n>b)"};
  for (const char* pattern : patterns) {
    std::string error;
    EXPECT_FALSE(Regex::Compile(pattern, Regex::kNone, &error).has_value()) << pattern;
    // The message must give the position of the error as well as its reason.
    EXPECT_NE(error.find(" at offset "), std::string::npos) << pattern << ": " << error;
  }
  std::string error;
  Regex::Compile("(abc", Regex::kNone, &error);
  EXPECT_NE(error.find("missing closing parenthesis"), std::string::npos) << error;
  // The flags and the error pointer may be left out; the failure then shows only in the empty
  // result.
  EXPECT_FALSE(Regex::Compile("(").has_value());
}

TEST(Regex, MovedRegexKeepsWorking) {
  Regex first = Must("\\p{Lu}");
  Regex second = std::move(first);
  EXPECT_TRUE(second.Matches("Ő"));
  // The growing vector moves its elements when it reallocates, so each Regex must survive several
  // moves. The patterns differ in length: many[2] is \d{3}, which accepts "123" and not "12".
  std::vector<Regex> many;
  for (int i = 0; i < 8; ++i) many.push_back(Must("\\d{" + std::to_string(i + 1) + "}"));
  EXPECT_TRUE(many[2].Matches("123"));
  EXPECT_FALSE(many[2].Matches("12"));
}

}  // namespace
}  // namespace ww::codec
