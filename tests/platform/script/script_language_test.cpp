// The scenario language: tokenising lines, splitting paths, and typed comparisons.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/script/expectation.h"
#include "platform/script/inspector.h"
#include "platform/script/script_parser.h"

namespace ww::script {
namespace {

// Runs script text through ParseScript, SplitPath, ParseOp and Compare and checks the plain values
// that come back, with no app or scene involved. Tables of LineCase and CompareCase feed two
// parameterised suites, where a row holds the input and the result it must give. The plain tests
// beside them cover line counting, errors and path splitting. A parse ends either in a list of
// commands or in a ParseError, so the tests look at which one they hold before reading it, or let
// std::get throw.
struct LineCase {
  const char* line;
  std::vector<std::string> words;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// LineCase; without it a failing case would print as raw bytes.
void PrintTo(const LineCase& c, std::ostream* out) { *out << "line " << c.line; }

class Tokenising : public testing::TestWithParam<LineCase> {};

TEST_P(Tokenising, SplitsAtSpacesAndKeepsQuotedTexts) {
  auto parsed = ParseScript(GetParam().line);
  ASSERT_TRUE(std::holds_alternative<std::vector<Command>>(parsed));
  const auto& commands = std::get<std::vector<Command>>(parsed);
  std::vector<std::string> words;
  // A line with only a comment gives no command at all, so words stays empty and matches the row's
  // {}; front() on an empty vector would be undefined.
  if (!commands.empty()) {
    for (const Word& word : commands.front().words) words.push_back(word.text);
  }
  EXPECT_EQ(words, GetParam().words);
}

// A # followed by a space starts a comment in these rows, while #ff5c45 stays a word and a #
// inside quotes stays text. The raw strings hand the parser a backslash and an n as two
// characters, and the parser turns them into one newline. An empty pair of quotes still counts as
// a word.
INSTANTIATE_TEST_SUITE_P(
    Lines, Tokenising,
    testing::Values(LineCase{"click  okButton", {"click", "okButton"}}, LineCase{"  # only a comment", {}},
                    LineCase{"wait 2 # then look", {"wait", "2"}},
                    LineCase{R"(type "two words")", {"type", "two words"}},
                    LineCase{R"(data write a.txt "x\ny \"q\" \\")",
                             {"data", "write", "a.txt", "x\ny \"q\" \\"}},
                    LineCase{R"(fill nameInput "")", {"fill", "nameInput", ""}},
                    LineCase{"expect x.color == #ff5c45", {"expect", "x.color", "==", "#ff5c45"}},
                    LineCase{R"(fill a "# not a comment")", {"fill", "a", "# not a comment"}}));

TEST(Parsing, CountsLinesAndReportsBadQuotes) {
  auto parsed = ParseScript("open A\n\n# c\nclick b\r\n");
  const auto& commands = std::get<std::vector<Command>>(parsed);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[1].line, 4);
  EXPECT_EQ(commands[1].words.back().text, "b");

  auto unterminated = ParseScript("open A\ntype \"never closed");
  ASSERT_TRUE(std::holds_alternative<ParseError>(unterminated));
  EXPECT_EQ(std::get<ParseError>(unterminated).line, 2);
  auto badEscape = ParseScript(R"(type "\t")");
  EXPECT_EQ(std::get<ParseError>(badEscape).message, "unknown escape \\t");
}

// An index becomes a part of its own and keeps its brackets, a colon does not split, and a dot
// right before a bracket adds no empty part.
TEST(Paths, SplitIntoRootFieldsAndIndexes) {
  EXPECT_EQ(SplitPath("GameplayManager.players[2].playerName"),
            (std::vector<std::string>{"GameplayManager", "players", "[2]", "playerName"}));
  EXPECT_EQ(SplitPath("accuseVote:ANA.active"), (std::vector<std::string>{"accuseVote:ANA", "active"}));
  EXPECT_EQ(SplitPath("list.[0]"), (std::vector<std::string>{"list", "[0]"}));
}

struct CompareCase {
  core::Value actual;
  const char* op;
  Word expected;
  bool holds;
};

void PrintTo(const CompareCase& c, std::ostream* out) {
  *out << core::ToJson(c.actual) << " " << c.op << " " << c.expected.text
       << (c.expected.quoted ? " quoted" : "");
}

class Comparing : public testing::TestWithParam<CompareCase> {};

TEST_P(Comparing, FollowsTheFieldsType) {
  const auto& c = GetParam();
  // The result of ParseOp is dereferenced unchecked, so a row may only use an operator it knows.
  EXPECT_EQ(Compare(c.actual, *ParseOp(c.op), c.expected).holds, c.holds);
}

core::Value List(std::vector<core::Value> items) { return core::Value{core::Value::List(std::move(items))}; }

// The type of the actual value decides how the word is read: a quoted "3" still equals the number
// 3, but null matches only when unquoted. In doubles 0.1 + 0.2 is 0.30000000000000004, so equality
// with 0.3 needs a tolerance.
INSTANTIATE_TEST_SUITE_P(
    Values, Comparing,
    testing::Values(
        CompareCase{core::Value{std::int64_t{3}}, "==", {"3"}, true},
        CompareCase{core::Value{std::int64_t{3}}, "==", {"3", true}, true},  // quoted, still a number
        CompareCase{core::Value{std::int64_t{3}}, ">", {"2.5"}, true},
        CompareCase{core::Value{0.1 + 0.2}, "==", {"0.3"}, true},
        CompareCase{core::Value{1.5}, "<", {"1.5"}, false},
        CompareCase{core::Value{true}, "==", {"true"}, true},
        CompareCase{core::Value{false}, "!=", {"true"}, true},
        CompareCase{core::Value{std::string("10")}, "==", {"10"}, true},
        CompareCase{core::Value{std::string("abc")}, "<", {"abd"}, true},
        CompareCase{core::Value{std::string("Hello, Béla")}, "contains", {"Béla", true}, true},
        CompareCase{core::Value{}, "==", {"null"}, true},
        CompareCase{core::Value{}, "==", {"null", true}, false},
        CompareCase{
            List({core::Value{std::string("a")}, core::Value{std::string("b")}}), "contains", {"b"}, true},
        CompareCase{List({core::Value{std::int64_t{1}}}), "contains", {"2"}, false}));

TEST(Comparing, ReportsComparisonsThatMakeNoSense) {
  // A comparison without meaning fills problem, which tells it apart from one that is merely
  // false: "three" is no number, booleans have no order, and a list does not equal a word.
  EXPECT_FALSE(Compare(core::Value{std::int64_t{3}}, Op::Equal, {"three"}).problem.empty());
  EXPECT_FALSE(Compare(core::Value{true}, Op::Less, {"true"}).problem.empty());
  EXPECT_FALSE(Compare(List({}), Op::Equal, {"x"}).problem.empty());
  EXPECT_FALSE(ParseOp("=~"));
}

}  // namespace
}  // namespace ww::script
