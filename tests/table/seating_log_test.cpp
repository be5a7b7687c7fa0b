// A damaged seat file at the table: the valid entries are seated and one short line says what was
// left.
#include <gtest/gtest.h>

#include <algorithm>

#include "local_game/gameplay_manager.h"
#include "platform/services/prefs.h"
#include "platform/services/storage.h"
#include "text/text_scene_fixture.h"

namespace ww::testing {
namespace {

// Opens the real gameplay scene over a stored seat file and compares who sits down with what was
// logged. SetUp registers three players in the preferences, and a file entry seats someone only if
// it names one of them. Open stores the file, starts the scene and returns the log lines about it;
// Seated reads the running scene, so it has to come after Open.
class SeatFileAtTheTable : public ::testing::Test {
 protected:
  void SetUp() override {
    data = MakeTempFolder("ww-seats");
    device = std::make_unique<Device>(data, "http://127.0.0.1:1/");
    auto& prefs = device->app.Get<services::Prefs>();
    prefs.SetInt("firstTimeDataDownloaded", 1);
    prefs.SetInt("totalPlayers", 3);
    // The names are stored in mixed case while the seat files below use capitals, and they still
    // have to match.
    prefs.SetString("player1Name", "Ana");
    prefs.SetString("player2Name", "Bela");
    prefs.SetString("player3Name", "Cili");
  }
  void TearDown() override { std::filesystem::remove_all(data); }

  std::vector<std::string> Open(const std::string& seatFile) {
    device->app.Get<services::Storage>().Write("playerPositions.xml", seatFile);
    // The recorder exists before the scene opens, so lines logged during the opening count as well
    // as those from the frames after it.
    core::LogRecorder log(device->app.log());
    EXPECT_TRUE(device->Open("Gameplay"));
    // The start-up reads the seat file in the frame after the texts are in.
    for (int frame = 0; frame < 3; ++frame) device->app.Frame(1.0 / 60);
    std::vector<std::string> lines;
    std::copy_if(log.lines().begin(), log.lines().end(), std::back_inserter(lines),
                 [](const std::string& line) { return line.starts_with("playerPositions.xml"); });
    return lines;
  }
  std::size_t Seated() {
    return device->app.FindAs<local_game::GameplayManager>("GameplayManager")->players.size();
  }

  std::filesystem::path data;
  std::unique_ptr<Device> device;
};

TEST_F(SeatFileAtTheTable, SeatsWhatIsValidAndLogsOneLine) {
  // Seat 99 is out of range, NOBODY is not registered, and BELA comes twice on one seat. Only BELA
  // sits down, once, and both kinds of rejection share a single line.
  const auto lines = Open(R"(<players><player seat="99">ANA</player><player seat="4">NOBODY</player>
                             <player seat="4">BELA</player><player seat="4">BELA</player></players>)");
  EXPECT_EQ(Seated(), 1u);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("ANA on seat \"99\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("NOBODY"), std::string::npos) << lines[0];
}

TEST_F(SeatFileAtTheTable, AFileThatIsNotXmlSeatsNobody) {
  const auto lines = Open("\x01\x02 not xml at all");
  EXPECT_EQ(Seated(), 0u);
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(SeatFileAtTheTable, AHugeDamagedFileStillLogsOneShortLine) {
  std::string file = "<players>";
  const std::string longName(1000, 'X');
  for (int i = 0; i < 2000; ++i) file += "<player seat=\"0\">" + longName + "</player>";
  // The valid entry comes after 2000 bad ones, so reading must not stop at any number of problems.
  // Ten are listed and 2000 - 10 = 1990 are counted.
  const auto lines = Open(file + R"(<player seat="2">CILI</player></players>)");
  EXPECT_EQ(Seated(), 1u);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_LT(lines[0].size(), 1200u);
  EXPECT_TRUE(lines[0].ends_with("and 1990 more")) << lines[0].substr(lines[0].size() - 40);
}

TEST_F(SeatFileAtTheTable, AGoodFileLogsNothing) {
  // Bela is registered but absent from this file; a player without a seat is no problem worth a
  // line.
  const auto lines =
      Open(R"(<players><player seat="2">CILI</player><player seat="3">ANA</player></players>)");
  EXPECT_EQ(Seated(), 2u);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace ww::testing
