// The name-to-file rule: hostile names stay inside the data folder as one plain file each, and
// different names never share a photo.
#include <gtest/gtest.h>

#include <ostream>

#include <set>
#include <string>

#include "platform/codec/utf8.h"
#include "platform/services/join_inside.h"
#include "roster/player_files.h"

namespace ww::roster {
namespace {

// A player's name is turned into a file stem by escaping bytes as a percent sign and two hex
// digits, and the tests fix that mapping from three sides. A table gives exact stems for single
// names. Further tests cover the photo and sound names built on the stem and the length limit. The
// last one sends a list of awkward names through the photo name and JoinInside, and checks that
// the results are distinct and lie directly in the folder.
struct StemCase {
  std::string name;
  std::string stem;
};

void PrintTo(const StemCase& c, std::ostream* out) { *out << "name " << c.name; }

class Stem : public ::testing::TestWithParam<StemCase> {};

TEST_P(Stem, MapsTheNameToThisStem) { EXPECT_EQ(PlayerFileStem(GetParam().name), GetParam().stem); }

// A dot is escaped at the start or the end but kept inside, so "../x" becomes "%2E.%2Fx" and ".."
// becomes "%2E%2E". Device names lose their first letter to an escape in either case and with an
// extension too, while "cone" merely begins like one and stays. The empty name becomes a bare "%",
// which no other name can give because a typed percent sign is written "%25". The name with a NUL
// needs its length of 8 spelled out, or the string would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Names, Stem,
    ::testing::Values(StemCase{"Ana", "Ana"}, StemCase{"Player 1", "Player 1"},
                      StemCase{"Kovács Éva", "Kovács Éva"}, StemCase{"😀 Zoë", "😀 Zoë"},
                      StemCase{"../x", "%2E.%2Fx"}, StemCase{"a/b", "a%2Fb"}, StemCase{"a\\b", "a%5Cb"},
                      StemCase{".", "%2E"}, StemCase{"..", "%2E%2E"}, StemCase{".hidden", "%2Ehidden"},
                      StemCase{"con", "%63on"}, StemCase{"CON", "%43ON"}, StemCase{"nul.txt", "%6Eul.txt"},
                      StemCase{"com1", "%63om1"}, StemCase{"Lpt9.x.y", "%4Cpt9.x.y"},
                      StemCase{"cone", "cone"}, StemCase{"line\nbreak", "line%0Abreak"},
                      StemCase{"tab\there", "tab%09here"},
                      StemCase{std::string("nul\0byte", 8), "nul%00byte"}, StemCase{"bell\x7f", "bell%7F"},
                      StemCase{"c1\xc2\x85", "c1%C2%85"}, StemCase{"bad\xff utf", "bad%FF utf"},
                      StemCase{"what?*<>|\":", "what%3F%2A%3C%3E%7C%22%3A"}, StemCase{"100%", "100%25"},
                      StemCase{"~tilde", "%7Etilde"}, StemCase{"ends.", "ends%2E"},
                      StemCase{"ends ", "ends%20"}, StemCase{"", "%"}));

TEST(PlayerFiles, PhotoKeepsTheCaseAndSoundIsLowerCased) {
  EXPECT_EQ(PhotoFileName("Ana"), "Ana.jpg");
  EXPECT_EQ(PhotoFileName("ana"), "ana.jpg");
  EXPECT_EQ(SoundFileName("Ana"), "ana.wav");
  EXPECT_EQ(SoundFileName("ÉVA"), "éva.wav");
  // The name is lower-cased and the escape is not: "A/B" gives "a%2Fb", with the F still a
  // capital.
  EXPECT_EQ(SoundFileName("A/B"), "a%2Fb.wav");
}

TEST(PlayerFiles, LongNamesAreCutAtAWholeCharacterAndStayApart) {
  const std::string longName(300, 'a');
  const std::string stem = PlayerFileStem(longName);
  EXPECT_LE(stem.size(), kMaxFileStemBytes);
  EXPECT_EQ(stem.substr(0, 100), std::string(100, 'a'));
  // The two names differ only in their 301st byte, so the stem must depend on what was cut off and
  // not just on the part that is kept.
  EXPECT_NE(stem, PlayerFileStem(longName + "b"));
  EXPECT_NE(stem, PlayerFileStem(std::string(kMaxFileStemBytes, 'a')));

  // Each of these characters takes four bytes, 240 in all; a cut inside one would leave broken
  // UTF-8.
  std::string emoji;
  for (int i = 0; i < 60; ++i) emoji += "😀";
  const std::string emojiStem = PlayerFileStem(emoji);
  EXPECT_LE(emojiStem.size(), kMaxFileStemBytes);
  EXPECT_TRUE(codec::IsValidUtf8(emojiStem));

  // A cut that lands in the run of dots must still not leave a dot at the end.
  const std::string dots = "x" + std::string(200, '.');
  EXPECT_NE(PlayerFileStem(dots).back(), '.');
}

TEST(PlayerFiles, HostileNamesGiveDistinctPlainFilesInsideTheFolder) {
  const std::filesystem::path root = "/data/root";
  // Several entries are chosen to collide under a careless rule: "a/b" is escaped to "a%2Fb", so
  // the name "a%2Fb" must come out differently, as must "a_b", and "%" must differ from the empty
  // name.
  const std::vector<std::string> names = {"../x",
                                          "a/b",
                                          "a%2Fb",
                                          "a_b",
                                          "con",
                                          "nul.txt",
                                          ".",
                                          "..",
                                          "/",
                                          "%",
                                          "",
                                          "~",
                                          "Ana",
                                          "ana",
                                          "a\nb",
                                          "a\rb",
                                          std::string(300, 'z'),
                                          "😀",
                                          "a\\..\\b",
                                          "..%2F",
                                          "  ",
                                          std::string(300, '/')};
  std::set<std::string> photos;
  for (const std::string& name : names) {
    const std::string file = PhotoFileName(name);
    // The insert reports false for a name already in the set, which is how a shared photo file
    // shows up.
    EXPECT_TRUE(photos.insert(file).second) << "shared file " << file;
    const auto joined = services::JoinInside(root, file);
    ASSERT_TRUE(joined) << file;
    // The parent being the root itself rules out subfolders as well as escapes from the folder.
    EXPECT_EQ(joined->parent_path(), root) << file;
    EXPECT_EQ(file.find_first_of("/\\:\n\r"), std::string::npos) << file;
    // The 4 is the length of ".jpg".
    EXPECT_LE(file.size(), kMaxFileStemBytes + 4) << file;
  }
}

}  // namespace
}  // namespace ww::roster
