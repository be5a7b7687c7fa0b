// The seat file: what a reader takes from good and damaged files, what a writer leaves, and the
// bounded log line of what a reading left out.
#include <gtest/gtest.h>

#include <ostream>

#include "table/seat_file.h"

namespace ww::table {
namespace {

// Feeds text straight to ReadSeatFile, WriteSeatFile and SeatFileProblemsLine, without a scene or
// a device. Each row of the reading table holds a text, the entries expected from it in order, and
// the number of problems. The writing tests pass the writer's output back through the reader, so
// they hold the two to one format. The last tests give the log line made-up problems, up to sizes
// no sensible file would reach.
struct ReadCase {
  const char* name;
  const char* text;
  std::vector<SeatEntry> entries;
  std::size_t problems;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside ReadCase; a
// failure then prints the case's name.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class SeatFileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(SeatFileRead, KeepsTheValidEntriesInFileOrder) {
  const SeatFile file = ReadSeatFile(GetParam().text);
  EXPECT_EQ(file.entries, GetParam().entries);
  // Only the count is compared, so the wording of a problem can change without touching the table.
  EXPECT_EQ(file.problems.size(), GetParam().problems);
}

// Seats 1 to 16 are valid: 0, 17, -3, "two" and a missing seat make five problems, while 16 is
// kept. A foreign element inside the list is skipped without a problem, but a foreign root costs
// the whole file and counts as one.
INSTANTIATE_TEST_SUITE_P(
    Files, SeatFileRead,
    testing::Values(
        ReadCase{
            "Plain",
            R"(<?xml version="1.0"?><players><player seat="9">ANA</player><player seat="1">BÉLA</player></players>)",
            {{"ANA", 9}, {"BÉLA", 1}},
            0},
        ReadCase{"NotXml", "<players><player seat=", {}, 1}, ReadCase{"Text", "ANA 9", {}, 1},
        ReadCase{"OtherRoot", R"(<seats><player seat="2">ANA</player></seats>)", {}, 1},
        ReadCase{
            "SeatsOutsideTheTable",
            R"(<players><player seat="0">A</player><player seat="17">B</player><player seat="16">C</player>
                    <player seat="-3">D</player><player seat="two">E</player><player>F</player></players>)",
            {{"C", 16}},
            5},
        ReadCase{
            "NoName", R"(<players><player seat="4"/><player seat="5">E</player></players>)", {{"E", 5}}, 1},
        ReadCase{"OtherElementsIgnored",
                 R"(<players><chair seat="3">X</chair><player seat="3">Y</player></players>)",
                 {{"Y", 3}},
                 0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SeatFileWrite, ReadsBackWhatItWrote) {
  // Seats 9, 2, 16 are deliberately unsorted, and the second name needs XML escaping and UTF-8.
  const std::vector<SeatEntry> entries{{"CILI", 9}, {"ANA & <BÉLA>", 2}, {"DANI", 16}};
  const std::string text = WriteSeatFile(entries);
  EXPECT_NE(text.find("<player seat=\"9\">CILI</player>"), std::string::npos) << text;
  EXPECT_EQ(ReadSeatFile(text).entries, entries);
}

TEST(SeatFileWrite, AnEmptyTableIsAnEmptyList) {
  EXPECT_TRUE(ReadSeatFile(WriteSeatFile({})).entries.empty());
  EXPECT_TRUE(ReadSeatFile(WriteSeatFile({})).problems.empty());
}

TEST(SeatFileProblemsLine, ListsAFewProblemsWhole) {
  EXPECT_EQ(SeatFileProblemsLine({"ANA on seat \"99\"", "a player without a name"}),
            "playerPositions.xml: left out ANA on seat \"99\"; a player without a name");
}

// A file of any size and any names gives one line of about a kilobyte.
TEST(SeatFileProblemsLine, StaysOneShortLineWhateverTheFileHeld) {
  const std::string longName(500, 'A');
  // Each entry is 1011 bytes with a line break inside, so neither the number nor the length of the
  // problems may reach the log unbounded.
  std::vector<std::string> problems(10000, longName + "\non seat \"" + longName + "\"");
  problems.front() = std::string(1 << 20, 'B');
  const std::string line = SeatFileProblemsLine(problems);
  EXPECT_LT(line.size(), 1200u);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  // 10000 problems less the 9990 counted here leaves ten that are listed, each cut short enough to
  // fit the limit.
  EXPECT_TRUE(line.ends_with("; and 9990 more")) << line.substr(line.size() - 40);
}

}  // namespace
}  // namespace ww::table
