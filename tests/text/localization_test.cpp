// The text table: normalised texts, which fields a key fills in each scene, the language the
// stored dictionary selects, and every key of every table reaching a real field.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/codec/utf8.h"
#include "platform/headless/scripted_device.h"
#include "platform/services/prefs.h"
#include "platform/services/storage.h"
#include "text/key_tables.h"
#include "text/language_file.h"
#include "text_scene_fixture.h"

namespace ww::text {
// Failures and test names show the scene, not the bytes of the value.
void PrintTo(SceneKind kind, std::ostream* out) {
  // The enum value is the index, so this order must follow SceneKind, and a new kind needs a name
  // here or the read runs past the array.
  const char* names[] = {"main menu", "local game", "online game"};
  *out << names[static_cast<int>(kind)];
}
}  // namespace ww::text

namespace ww::testing {
namespace {

struct NormaliseCase {
  const char* written;
  const char* shown;
};

// The test library finds this overload by argument type, so it has to stay in the same namespace
// as NormaliseCase.
void PrintTo(const NormaliseCase& c, std::ostream* out) { *out << "written as " << c.written; }

class Normalising : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(Normalising, DropsWrappingQuotesAndEveryBackslash) {
  EXPECT_EQ(text::NormaliseText(GetParam().written), GetParam().shown);
}

// A leading quote takes the last character with it, whatever that is: "Starts only! loses its
// exclamation mark as well, and a lone quote becomes empty. Backslash sequences are not decoded,
// so a written \n leaves just the n, while a real line feed passes through untouched.
INSTANTIATE_TEST_SUITE_P(Texts, Normalising,
                         ::testing::Values(NormaliseCase{R"("Wrapped")", "Wrapped"},
                                           NormaliseCase{R"("Starts only!)", "Starts only"},
                                           NormaliseCase{R"(Don\'t \"shock\" me)", R"(Don't "shock" me)"},
                                           NormaliseCase{R"(one\ntwo)", "onentwo"}, NormaliseCase{"\"", ""},
                                           NormaliseCase{"", ""}, NormaliseCase{"two\nlines", "two\nlines"}));

// The attribute's name does not matter, as id and k both serve as the key here, and later
// attributes are ignored. One string element without an attribute, or a document that breaks off,
// makes the whole read fail instead of giving a partial list.
TEST(LanguageFile, ReadsStringElementsAtAnyDepthByTheirFirstAttribute) {
  const auto texts = text::ReadLanguageFile(
      "<root><group><string id=\"A\" extra=\"x\">&lt;one&gt;</string></group><string "
      "k=\"B\">two</string></root>");
  // Both checks have to stop the test on failure, since the lines below dereference the result and
  // index into it.
  ASSERT_TRUE(texts);
  ASSERT_EQ(texts->size(), 2u);
  EXPECT_EQ((*texts)[0].key, "A");
  EXPECT_EQ((*texts)[0].text, "<one>");
  EXPECT_EQ((*texts)[1].key, "B");
  EXPECT_FALSE(text::ReadLanguageFile("<root><string>no key</string></root>"));
  EXPECT_FALSE(text::ReadLanguageFile("<root><string id=\"A\">open"));
}

// Devices that never reach a server: their check fails, so they load what they have stored.
class TextTable : public ::testing::Test {
 protected:
  // A new folder for each test means no stored preference or language file carries over from
  // another one.
  void SetUp() override { data = MakeTempFolder("ww-texts"); }
  void TearDown() override { std::filesystem::remove_all(data); }

  // Builds a device whose storage already holds both language files, wrapped by LanguageFile
  // around the given string elements. The files and the preference go in before a scene is opened,
  // because loading reads them. Leaving out the Hungarian strings still writes a well-formed file,
  // just one without texts.
  std::unique_ptr<Device> Offline(const std::string& english, const std::string& hungarian = "") {
    auto device = std::make_unique<Device>(data, "http://127.0.0.1:1/");
    auto& storage = device->app.Get<services::Storage>();
    storage.Write("/Languages/english.xml", LanguageFile(english));
    storage.Write("/Languages/hungarian.xml", LanguageFile(hungarian));
    device->app.Get<services::Prefs>().SetInt("firstTimeDataDownloaded", 1);
    return device;
  }
  // Looks the canvas up on each call, so it reads from the scene open at that moment. The widget
  // must exist there and be a Label, because the result is dereferenced directly.
  std::string Shown(Device& device, const char* widget) {
    auto* canvas = device.app.FindAs<ui::Canvas>(ui::Canvas::kObjectName);
    return canvas->FindAs<ui::Label>(widget)->text;
  }
  std::filesystem::path data;
};

// One key with its text, and what it must lead to in one scene: widgets are read from the canvas,
// held strings from the Localization object.
struct SceneFieldCase {
  const char* scene;
  const char* key;
  const char* text;
  std::vector<std::pair<std::string, std::string>> widgets;  // widget, text shown
  std::vector<std::pair<std::string, std::string>> held;     // held string, text held
};

void PrintTo(const SceneFieldCase& c, std::ostream* out) { *out << c.scene << " " << c.key; }

// TextTable already derives from the library's Test class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class KeyPerScene : public TextTable, public ::testing::WithParamInterface<SceneFieldCase> {};

TEST_P(KeyPerScene, FillsTheFieldsOfThatSceneWithTheirChange) {
  const auto& c = GetParam();
  auto device = Offline("<string name=\"" + std::string(c.key) + "\">" + c.text + "</string>");
  // Position 16 is an English dictionary, so english.xml, the file holding the case's text, is the
  // one loaded. It must be stored before the scene opens.
  device->app.Get<services::Prefs>().SetInt("language", 16);
  ASSERT_TRUE(device->Open(c.scene));
  auto* canvas = device->app.FindAs<ui::Canvas>(ui::Canvas::kObjectName);
  for (const auto& [widget, shown] : c.widgets) {
    // Several widgets may share a name and all of them must show the text. Without the check for
    // an empty list, a misspelt name would pass, as the loop would have nothing to compare.
    const auto all = canvas->FindAll(widget);
    ASSERT_FALSE(all.empty()) << widget;
    for (ui::Widget* each : all) EXPECT_EQ(dynamic_cast<ui::Label*>(each)->text, shown) << widget;
  }
  for (const auto& [field, value] : c.held) EXPECT_EQ(device->localization()->Text(field), value) << field;
}

// The same key leads to different fields and changes by scene. RoomNameText with "Room" shows
// "Room" in the main menu and holds "Room:" in roomString, while the online game shows "Room:" in
// its own widget. The Hungarian case checks that upper-casing handles accented letters, é becoming
// É.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyPerScene,
    ::testing::Values(
        SceneFieldCase{"MainMenu", "RestartButton", "Again", {{"restartButtonTextMenu", "Again"}}, {}},
        SceneFieldCase{"Gameplay", "RestartButton", "Again", {{"restartButtonsTexts", "Again"}}, {}},
        SceneFieldCase{"OnlineGameplay",
                       "RestartButton",
                       "Again",
                       {{"onlineRestartButton", "Again"}, {"onlineGameEndRestartButton", "Again"}},
                       {}},
        SceneFieldCase{
            "MainMenu", "RoomNameText", "Room", {{"roomNameText", "Room"}}, {{"roomString", "Room:"}}},
        SceneFieldCase{"OnlineGameplay", "RoomNameText", "Room", {{"roomNameGameplayText", "Room:"}}, {}},
        SceneFieldCase{
            "OnlineGameplay",
            "CreateRoomText",
            "Szoba építése",
            {{"createRoomHeaderText", "SZOBA ÉPÍTÉSE"}, {"createRoomGameplayText", "Szoba építése"}},
            {}}));

// RoomText appears twice in the file and the second text stays. No string is given for timeText,
// so it still shows the text the scene was designed with.
TEST_F(TextTable, MissingKeyKeepsTheDesignTextAndLaterTextsWin) {
  auto device = Offline(R"(<string name="RoomText">First</string><string name="RoomText">Second</string>)");
  ASSERT_TRUE(device->Open("MainMenu"));
  EXPECT_EQ(Shown(*device, "roomText"), "Second");
  EXPECT_EQ(Shown(*device, "timeText"), "Time");
}

TEST_F(TextTable, TheHungarianDictionariesSelectTheHungarianFile) {
  // 25 and 29 are the neighbours of the Hungarian range 26 to 28, so a bound that is off by one
  // fails here.
  for (int dictionary : {15, 16, 25, 26, 27, 28, 29, 57}) {
    auto device =
        Offline(R"(<string name="RoomText">Room</string>)", R"(<string name="RoomText">Szoba</string>)");
    device->app.Get<services::Prefs>().SetInt("language", dictionary);
    ASSERT_TRUE(device->Open("MainMenu"));
    const bool hungarian = dictionary >= 26 && dictionary <= 28;
    EXPECT_EQ(Shown(*device, "roomText"), hungarian ? "Szoba" : "Room") << dictionary;
  }
}

// No language is stored beforehand, so the device's system language decides. The first loading
// stores 27 yet still shows the English text; the stored choice takes effect at the next loading
// of the scene.
TEST_F(TextTable, FirstLoadingOnAHungarianDeviceStoresTwentySevenAndShowsEnglish) {
  auto device =
      Offline(R"(<string name="RoomText">Room</string>)", R"(<string name="RoomText">Szoba</string>)");
  // Has to come before the first Open, which is when the system language is turned into a stored
  // dictionary.
  dynamic_cast<headless::ScriptedDevice&>(device->app.Get<services::Device>()).SetSystemLanguage("Hungarian");
  ASSERT_TRUE(device->Open("MainMenu"));
  EXPECT_EQ(device->app.Get<services::Prefs>().GetInt("language"), 27);
  EXPECT_EQ(Shown(*device, "roomText"), "Room");
  // Leaving for another scene and coming back makes the main menu load its texts again, this time
  // with 27 already stored.
  ASSERT_TRUE(device->Open("Gameplay"));
  ASSERT_TRUE(device->Open("MainMenu"));
  EXPECT_EQ(Shown(*device, "roomText"), "Szoba");
}

TEST_F(TextTable, UnreadableLanguageFileStillLetsTheSceneLoad) {
  auto device = Offline("");
  // Replaces the well-formed file from Offline with one that breaks off inside a tag, so that
  // reading it fails.
  device->app.Get<services::Storage>().Write("/Languages/english.xml", "<resources><string name=");
  core::LogRecorder log(device->app.log());
  // Open returns true only once the Localization object reports loaded, so a failed read must
  // still set that flag or the scene would seem to wait for ever.
  ASSERT_TRUE(device->Open("MainMenu"));
  EXPECT_EQ(Shown(*device, "roomText"), "Room");
  EXPECT_TRUE(log.Contains("language file english.xml cannot be read; the scene keeps its built-in texts"));
}

// Indexed by SceneKind below, so the order must match the enum.
constexpr const char* kSceneNames[] = {"MainMenu", "Gameplay", "OnlineGameplay"};

// Every key of a scene's table, given the text "<key>!", must show up in every field it names.
class EveryKey : public TextTable, public ::testing::WithParamInterface<text::SceneKind> {};

// Works from the key table itself: it writes a language file with a text for each target's key,
// opens the scene, then checks each target's field by its kind. A new table row is thus covered
// without a change here, and a row naming a field that does not exist fails.
TEST_P(EveryKey, ReachesARealFieldOfItsScene) {
  const text::SceneKind kind = GetParam();
  std::string strings;
  for (const auto& target : text::KeyTargets(kind)) {
    // The text contains its own key, so a field filled from the wrong key shows which one it got.
    strings += "<string name=\"" + std::string(target.key) + "\">" + std::string(target.key) + "!</string>\n";
  }
  auto device = Offline(strings);
  device->app.Get<services::Prefs>().SetInt("language", 16);
  ASSERT_TRUE(device->Open(kSceneNames[static_cast<int>(kind)]));
  auto* canvas = device->app.FindAs<ui::Canvas>(ui::Canvas::kObjectName);
  const core::Fields fields = core::FieldsOf(*device->localization());
  for (const auto& target : text::KeyTargets(kind)) {
    const std::string written = std::string(target.key) + "!";
    // For RoomNameText the written text is "RoomNameText!"; Colon expects "RoomNameText!:" and
    // Upper expects "ROOMNAMETEXT!".
    const std::string expected = target.change == text::KeyTarget::Change::Colon   ? written + ":"
                                 : target.change == text::KeyTarget::Change::Upper ? codec::ToUpper(written)
                                                                                   : written;
    const std::string field(target.field);
    switch (target.kind) {
      case text::KeyTarget::Kind::Widget:
      case text::KeyTarget::Kind::Group: {
        const auto widgets = canvas->FindAll(field);
        ASSERT_FALSE(widgets.empty()) << field;
        for (ui::Widget* widget : widgets) {
          // An input field shows its text as the placeholder, and anything else must be a Label.
          // The cast to a reference throws for another widget type, so a wrong target cannot pass
          // unnoticed.
          const auto* input = dynamic_cast<ui::InputField*>(widget);
          EXPECT_EQ(input ? input->placeholder : dynamic_cast<ui::Label&>(*widget).text, expected) << field;
        }
        break;
      }
      case text::KeyTarget::Kind::Option: {
        auto* dropdown = canvas->FindAs<ui::Dropdown>(field);
        ASSERT_NE(dropdown, nullptr) << field;
        // The bounds-checked at() makes an option number outside the dropdown's list throw instead
        // of reading past its end.
        EXPECT_EQ(dropdown->options.at(static_cast<std::size_t>(target.option)), expected) << field;
        break;
      }
      default:
        // The remaining kinds are fields of the Localization object, compared as JSON text, hence
        // the added quotes. This works while keys hold no characters that JSON escapes.
        EXPECT_EQ(core::ToJson(fields.Get(field).value()), "\"" + expected + "\"") << field;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, EveryKey,
                         ::testing::Values(text::SceneKind::kMainMenu, text::SceneKind::kLocalGame,
                                           text::SceneKind::kOnlineGame));

}  // namespace
}  // namespace ww::testing
