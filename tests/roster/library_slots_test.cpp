// How many library slots a reader goes through: "totalPlayers" as stored, but never past the highest
// slot the store holds (nor past 1,000), so that a damaged or edited count neither allocates without
// bound nor keeps the loading screen up, and a lost count does not let five default players in.
#include "roster/library_keys.h"

#include <optional>

#include "front_end/menu_fixture.h"
#include "platform/headless/file_prefs.h"
#include "roster/player_library.h"

namespace ww::testing {
namespace {

TEST(LibrarySlots, IsTheCountButNeverPastTheHighestStoredSlot) {
  const struct {
    const char* what;
    std::optional<int> totalPlayers;
    std::vector<int> stored;  // slots with a name key
    int slots;
  } cases[] = {
      {"a whole library", 3, {1, 2, 3}, 3},
      {"a removed slot in between", 3, {1, 3}, 3},
      {"a huge count", 2147483647, {1, 2, 3}, 3},
      {"a huge count and no players", 2147483647, {}, 0},
      {"a negative count", -7, {1, 2}, 0},
      {"a lost count", std::nullopt, {1, 2, 4}, 4},
      {"a count below the stored slots", 2, {1, 2, 3}, 2},
      {"slots past the last a reader takes", 5000, {1, 999, 1000, 1001, 4000}, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    core::Log log;
    headless::FilePrefs prefs(folder.path(), log);
    if (c.totalPlayers) prefs.SetInt("totalPlayers", *c.totalPlayers);
    for (int slot : c.stored) prefs.SetString(roster::NameKey(slot), "P" + std::to_string(slot));
    EXPECT_EQ(roster::LibrarySlots(prefs), c.slots);
  }
}

class LibraryCount : public MenuFixture {
 protected:
  roster::PlayerLibrary& library() { return Object<roster::PlayerLibrary>("PlayerLibrary"); }
  // Frames from the menu's start until the loading screen has closed, at most six seconds' worth.
  int FramesUntilLoaded() {
    app.LoadScene("MainMenu");
    Frames(1);
    int frames = 1;
    while (frames < 360 && Widget<ui::Widget>("loadingScreen").activeSelf) {
      Frames(1);
      ++frames;
    }
    return frames;
  }
};

TEST_F(LibraryCount, AHugeCountShowsTheStoredPlayersAndTheNextGoesAfterThem) {
  prefs().SetInt("totalPlayers", 2147483647);
  for (int slot : {1, 2, 3}) prefs().SetString(roster::NameKey(slot), "P" + std::to_string(slot));
  EXPECT_LT(FramesUntilLoaded(), 300) << "the loading screen stays up past five seconds";
  EXPECT_EQ(library().totalPlayers, 3);
  EXPECT_EQ(library().playersInLibrary.size(), 3u);
  Click("playersLibraryButton");
  Seconds(1.1);
  Click("AddPlayerButton");
  Widget<ui::InputField>("playerName").SetTextAsTyped("Dora");
  Click("SavePlayer");
  EXPECT_EQ(prefs().GetString("player4Name"), "Dora");
  EXPECT_EQ(prefs().GetInt("totalPlayers"), 4);
}

// A store that lost its count (a damaged file) but kept its players is no first start.
TEST_F(LibraryCount, ALostCountIsTakenFromTheStoredPlayers) {
  prefs().SetString(roster::NameKey(1), "Ana");
  prefs().SetString(roster::NameKey(3), "Cili");
  FramesUntilLoaded();
  EXPECT_EQ(prefs().GetInt("totalPlayers"), 3);
  EXPECT_EQ(library().playersInLibrary.size(), 2u);
  EXPECT_EQ(prefs().GetString("player1Name"), "Ana");
  EXPECT_FALSE(prefs().HasKey("player2Name"));
}

}  // namespace
}  // namespace ww::testing
