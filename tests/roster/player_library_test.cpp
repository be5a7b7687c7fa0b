// The player library with real photo and sound files: renaming with and without a new photo, the
// death sound that follows the name, the progress bar over removed slots, and photo paths or
// files that must fall back to noImage without reading anything outside the data folder.
#include <algorithm>

#include "front_end/menu_fixture.h"
#include "platform/codec/jpeg.h"
#include "platform/codec/wav.h"
#include "roster/add_players.h"
#include "roster/player_files.h"
#include "roster/player_images.h"
#include "roster/player_library.h"
#include "roster/record_death_sound.h"

namespace ww::testing {
namespace {

// The tests write photos, sounds and preference keys first, then load the menu and drive it by
// clicks, as a user would, and finally compare the stored files, the keys and the widgets. Photos
// are flat colours, so one byte of the shown picture tells which file it came from, and sounds are
// a constant level for the same reason. The Library fixture holds the shared steps, and the
// parameterised tests run them over several photos or picture keys.
std::string Jpeg(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  codec::Image image = codec::Image::Blank(16, 8, 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) image.Set(x, y, {red, green, blue, 255});
  }
  return codec::EncodeJpeg(image, 90);
}

// 4,410 samples at 44,100 a second make a tenth of a second of mono sound.
std::string Wav(std::int16_t level) {
  return codec::EncodeWav({1, 44100, std::vector<std::int16_t>(4410, level)});
}

class Library : public MenuFixture {
 protected:
  // Writes one player straight into the preferences. The tests call it before the menu loads,
  // since the library is built from these keys then. The count is raised to the highest slot given
  // and not lowered, so slots may be written in any order.
  void Player(int slot, const std::string& name, const std::string& picture) {
    prefs().SetInt("totalPlayers", std::max(slot, prefs().GetInt("totalPlayers")));
    prefs().SetString("player" + std::to_string(slot) + "Name", name);
    prefs().SetString("player" + std::to_string(slot) + "Picture", picture);
  }
  roster::PlayerLibrary& library() { return Object<roster::PlayerLibrary>("PlayerLibrary"); }
  roster::AddPlayers& addPlayers() { return Object<roster::AddPlayers>("AddPlayers"); }
  ui::Image& EntryImage(int slot) { return Widget<ui::Image>("playerEntryImage" + std::to_string(slot)); }
  // The first byte is the red of the top left pixel. The picture must be there, so callers assert
  // that it is not null first.
  std::uint8_t RedOf(const ui::Image& image) { return image.picture->rgba.at(0); }
  void OpenLibrary() {
    OpenMenu();
    Click("playersLibraryButton");
    Seconds(1.1);
  }
  // Works only with the library already open, as it starts from the player's entry.
  void Rename(int slot, const std::string& name) {
    Click("playerEntry" + std::to_string(slot));
    Widget<ui::InputField>("editPlayerInputField").SetTextAsTyped(name);
    Click("EditPlayerSaveButton");
  }
};

// The two cases differ in whether a photo is waiting when the name is saved; the other fields say
// which file and colour must result.
struct RenameCase {
  bool newPhoto;
  const char* pictureFile;  // where the picture key points afterwards
  std::uint8_t entryRed;    // the entry's photo: red Ana or blue Bob
};

void PrintTo(const RenameCase& c, std::ostream* out) {
  *out << (c.newPhoto ? "with a new photo" : "without a new photo");
}

class RenameAnaToBob : public Library, public ::testing::WithParamInterface<RenameCase> {};

// A rename copies and does not move: Ana's photo and sound must be unchanged afterwards, and Bob's
// sound must equal hers byte for byte. Without a new photo the picture key goes on pointing at
// Ana.jpg, and no Bob.jpg is made.
TEST_P(RenameAnaToBob, MovesTheKeysAndLeavesAnasFiles) {
  const std::string ana = Jpeg(255, 0, 0);
  storage().Write("Ana.jpg", ana);
  storage().Write("ana.wav", Wav(1000));
  Player(1, "Ana", FullPath("Ana.jpg"));
  OpenLibrary();
  ASSERT_NE(EntryImage(1).picture, nullptr);
  if (GetParam().newPhoto) {
    // These two fields are set by hand in place of a picked photo; the save takes the bytes from
    // here and names the file after the player, not after this path.
    addPlayers().photoPath = "/gallery/bob.jpg";
    addPlayers().imageBytes = Jpeg(0, 0, 255);
  }
  Rename(1, "Bob");
  Frames(2);
  EXPECT_EQ(prefs().GetString("player1Name"), "Bob");
  EXPECT_EQ(prefs().GetString("player1Picture"), FullPath(GetParam().pictureFile));
  EXPECT_EQ(storage().Read("Ana.jpg"), ana);
  EXPECT_EQ(storage().Exists("Bob.jpg"), GetParam().newPhoto);
  EXPECT_EQ(storage().Read("ana.wav"), Wav(1000));
  EXPECT_EQ(storage().Read("bob.wav"), Wav(1000));
  ASSERT_NE(EntryImage(1).picture, nullptr);
  // JPEG loses a little colour, so the red is compared within 8 and not exactly.
  EXPECT_NEAR(RedOf(EntryImage(1)), GetParam().entryRed, 8);
  // The waiting photo is used up by the save; if it stayed, the next player saved could receive
  // Bob's picture.
  EXPECT_TRUE(addPlayers().photoPath.empty());
  // The local game takes the photo from the cache under the stored path.
  const auto cached = Object<roster::PlayerImages>("PlayerImages").Find(prefs().GetString("player1Picture"));
  ASSERT_NE(cached, nullptr);
  EXPECT_NEAR(cached->rgba.at(0), GetParam().entryRed, 8);
}

INSTANTIATE_TEST_SUITE_P(Photos, RenameAnaToBob,
                         ::testing::Values(RenameCase{false, "Ana.jpg", 255},
                                           RenameCase{true, "Bob.jpg", 0}));

TEST_F(Library, SavingAnUnchangedNameRewritesTheHeldSound) {
  storage().Write("ana.wav", Wav(700));
  Player(1, "Ana", "");
  // Sound names are lower-cased, so "Ana" and "ana" share ana.wav, and saving one of them must not
  // take the file from the other.
  Player(2, "ana", "");
  OpenLibrary();
  Click("playerEntry1");
  Frames(2);
  ASSERT_NE(Object<roster::RecordDeathSound>("RecordDeathSound").deathSound, nullptr);
  // With the file gone, the clip loaded when the entry was opened is the only source left, so
  // finding the same bytes after the save proves that they came from memory.
  storage().Remove("ana.wav");
  Click("EditPlayerSaveButton");
  EXPECT_FALSE(Widget<ui::Widget>("editPlayerScreen").activeSelf);
  EXPECT_EQ(storage().Read("ana.wav"), Wav(700));
}

// Four slots make steps of a quarter. Slot 2 has no name and so loads nothing, and its quarter
// arrives together with that of slot 3: the bar goes 0, 0.25, 0.75, 1, and 0.5 is not seen. Slot 2
// keeps a picture path without a file, so the name alone must decide that it is skipped.
TEST_F(Library, ProgressBarAdvancesInQuartersOverARemovedSlot) {
  for (int slot : {1, 3, 4}) storage().Write("p" + std::to_string(slot) + ".jpg", Jpeg(0, 255, 0));
  Player(1, "Ana", FullPath("p1.jpg"));
  Player(2, "", FullPath("p2.jpg"));
  Player(3, "Cili", FullPath("p3.jpg"));
  Player(4, "Dani", FullPath("p4.jpg"));
  app.LoadScene("MainMenu");
  std::vector<float> fills;
  for (int frame = 0; frame < 120; ++frame) {
    Frames(1);
    const float fill = Widget<ui::Image>("loadingFill").fillAmount;
    // Only changes are recorded, so the list does not depend on how many frames a photo takes.
    // Quarters are exact in a float, which allows the plain comparison below.
    if (fills.empty() || fills.back() != fill) fills.push_back(fill);
  }
  EXPECT_EQ(fills, (std::vector<float>{0, 0.25f, 0.75f, 1.0f}));
  EXPECT_FLOAT_EQ(Widget<ui::Image>("loadingEyes").rect.position.x, 45);
  ASSERT_EQ(library().playersInLibrary.size(), 3u);
  // The list is packed, so the index is not the slot number: index 1 holds slot 3.
  EXPECT_EQ(library().playersInLibrary[1]->num, 3);
  EXPECT_TRUE(library().AllImagesLoaded());
  for (int slot : {1, 3, 4}) {
    EXPECT_NE(EntryImage(slot).picture, nullptr) << slot;
    EXPECT_EQ(ui::ToHex(EntryImage(slot).color), "#ffffff") << "a photo is shown untinted";
  }
}

struct BadPhoto {
  const char* what;
  // A function and not a string, because the parameters are made before the fixture has its data
  // folder.
  std::function<std::string(const std::filesystem::path& data)> picture;  // the stored picture key
};

void PrintTo(const BadPhoto& c, std::ostream* out) { *out << c.what; }

class BadPhotos : public Library, public ::testing::WithParamInterface<BadPhoto> {};

// The file outside is a proper JPEG, so reading it by mistake would put a picture on the entry and
// fail the test. The second player shows that one bad photo does not stop the rest from being
// listed.
TEST_P(BadPhotos, ShowNoImageAndReadNothingOutside) {
  const auto outside = folder.path() / "outside" / "secret.jpg";
  std::filesystem::create_directories(outside.parent_path());
  services::WriteFileAtomically(outside, Jpeg(9, 9, 9));
  storage().Write("Ana.jpg", "not a jpeg at all");
  Player(1, "Ana", GetParam().picture(data));
  Player(2, "Bela", "");
  OpenMenu();
  EXPECT_FALSE(Widget<ui::Widget>("loadingScreen").activeSelf) << GetParam().what;
  ASSERT_EQ(library().playersInLibrary.size(), 2u);
  // A photo that failed still counts as loaded; otherwise the loading screen would wait for it for
  // good.
  EXPECT_TRUE(library().playersInLibrary[0]->imageLoaded);
  EXPECT_EQ(EntryImage(1).picture, nullptr);
  EXPECT_EQ(EntryImage(1).sprite, Widget<ui::Image>("noImage").sprite);
  EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(),
                          [](const std::string& line) { return line.ends_with("showing noImage"); }));
  // The image alone can't show that nothing was read, so the recorded requests are searched for
  // the outside folder too.
  for (const std::string& request : http->requests)
    EXPECT_EQ(request.find("outside"), std::string::npos) << request;
}

using Path = std::filesystem::path;
// The plain outside path begins with the data folder's own text and leaves it through "..", the
// normalised one has no ".." to notice, and the relative one has no root at all. A check for just
// one of these forms would let another through.
INSTANTIATE_TEST_SUITE_P(
    Keys, BadPhotos,
    ::testing::Values(
        BadPhoto{"not a JPEG", [](const Path& data) { return (data / "Ana.jpg").string(); }},
        BadPhoto{"missing file", [](const Path& data) { return (data / "Nobody.jpg").string(); }},
        BadPhoto{"outside", [](const Path& data) { return (data / "../outside/secret.jpg").string(); }},
        BadPhoto{"outside, normalised",
                 [](const Path& data) { return (data.parent_path() / "outside/secret.jpg").string(); }},
        BadPhoto{"relative", [](const Path&) { return std::string("../outside/secret.jpg"); }},
        BadPhoto{"the folder itself", [](const Path& data) { return data.string(); }}));

// The name mixes a step out of the folder with "%2F", "#" and "?", which mean something in a URL.
// Its photo must be stored under the escaped name and be found again by the same path.
TEST_F(Library, AHostileNameGetsItsPhotoInsideTheFolderAndBack) {
  const std::string name = "../evil %2F #1?";
  OpenLibrary();
  Click("AddPlayerButton");
  Widget<ui::InputField>("playerName").SetTextAsTyped(name);
  addPlayers().photoPath = "/gallery/evil.jpg";
  addPlayers().imageBytes = Jpeg(255, 0, 0);
  Click("SavePlayer");
  Frames(2);
  // Slot 6, because an empty store starts with five default players.
  EXPECT_EQ(prefs().GetString("player6Name"), name);
  EXPECT_EQ(prefs().GetString("player6Picture"), FullPath(roster::PhotoFileName(name)));
  EXPECT_TRUE(storage().Exists(roster::PhotoFileName(name)));
  // This is where the name would land if its "../" were followed from the data folder.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "evil %2F #1?.jpg"));
  // Loading the menu again makes the photo come back through the stored key.
  OpenMenu();
  ASSERT_NE(EntryImage(6).picture, nullptr);
  EXPECT_NEAR(RedOf(EntryImage(6)), 255, 8);
}

}  // namespace
}  // namespace ww::testing
