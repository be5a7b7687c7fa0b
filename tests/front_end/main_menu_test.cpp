// The main menu: battery colours, web pages in the browser, quitting, the load hand-over, the
// settings' stored choices, and the small interface components on the library's fields.
#include <algorithm>

#include "front_end/battery_indicator.h"
#include "front_end/settings.h"
#include "menu_fixture.h"
#include "platform/headless/recording_browser.h"
#include "platform/headless/scripted_device.h"
#include "platform/headless/scripted_keyboard.h"
#include "roster/load_game.h"

namespace ww::testing {
namespace {

// Runs the main menu on scripted services and checks its widgets, the stored preferences and the
// scene it leads to. The tests put preferences and save slots in place before the menu opens, then
// click widgets by name and let app time pass. What leaves the menu is read from the recording
// browser, the quit request or the LoadGame object, which carries the choice of slot into the
// local game. Two value tables cover the battery bands and the settings' start values.
struct BatteryCase {
  float level;
  int percentage;
  std::optional<std::string> colour;  // none: the bar keeps its colour
};

// GoogleTest finds this by argument lookup and uses it to describe the case; without it a failure
// would show the struct as raw bytes.
void PrintTo(const BatteryCase& c, std::ostream* out) { *out << "level " << c.level; }

class BatteryBands : public ::testing::TestWithParam<BatteryCase> {};

TEST_P(BatteryBands, RoundsTheLevelAndPicksTheBand) {
  const auto& c = GetParam();
  EXPECT_EQ(front_end::BatteryPercentage(c.level), c.percentage);
  const auto colour = front_end::BatteryColour(c.percentage);
  EXPECT_EQ(colour ? std::optional(ui::ToHex(*colour)) : std::nullopt, c.colour);
}

// The values sit on both sides of each border: 0.746 rounds to 75 and is green, 0.744 rounds to 74
// and is yellow. Orange runs from 49 down to 25 and red from 24 down to 1. A level that rounds to
// 0, or a negative one, gives no colour.
INSTANTIATE_TEST_SUITE_P(
    Levels, BatteryBands,
    ::testing::Values(BatteryCase{1.0f, 100, "#00ff00"}, BatteryCase{0.746f, 75, "#00ff00"},
                      BatteryCase{0.744f, 74, "#ffff00"}, BatteryCase{0.5f, 50, "#ffff00"},
                      BatteryCase{0.494f, 49, "#ffa500"}, BatteryCase{0.25f, 25, "#ffa500"},
                      BatteryCase{0.24f, 24, "#ff0000"}, BatteryCase{0.006f, 1, "#ff0000"},
                      BatteryCase{0.004f, 0, std::nullopt}, BatteryCase{-1.0f, -100, std::nullopt}));

class MainMenuTest : public MenuFixture {
 protected:
  const std::vector<std::string>& Opened() {
    return dynamic_cast<headless::RecordingBrowser&>(app.Get<services::Browser>()).opened();
  }
  roster::LoadGame& loadGame() { return Object<roster::LoadGame>("LoadGame"); }
};

TEST_F(MainMenuTest, UnknownBatteryShowsNoIndicatorAndAKnownOneComesBack) {
  OpenMenu();
  EXPECT_FALSE(Widget<ui::Widget>("batteryIcon").activeSelf);
  dynamic_cast<headless::ScriptedDevice&>(app.Get<services::Device>()).SetBatteryLevel(0.57f);
  // The new level does not reach the widgets at once, so time has to pass before the icon is
  // checked.
  Seconds(5.1);
  EXPECT_TRUE(Widget<ui::Widget>("batteryIcon").activeSelf);
  EXPECT_EQ(Widget<ui::Label>("batteryPercentage").text, "57%");
  EXPECT_FLOAT_EQ(Widget<ui::Image>("batteryFill").fillAmount, 0.57f);
}

TEST_F(MainMenuTest, PrivacyLinksOpenOnlyWebAddressesOfTheDeployment) {
  deployment->privacyPolicyUrl = "https://wordward.example/privacy";
  // An address that is not a web address is treated like a missing one: nothing opens, and the log
  // says that none is set.
  deployment->termsUrl = "file:///etc/passwd";
  // The panel appears while no acceptance is stored, so the key has to go before the menu opens.
  prefs().DeleteKey("PrivacyPolicyAccepted");
  OpenMenu();
  ASSERT_TRUE(Widget<ui::Widget>("privacyPolicy").ActiveInHierarchy());
  Click("privacyPolicyButton");
  Click("termsButton");
  EXPECT_EQ(Opened(), std::vector<std::string>{"https://wordward.example/privacy"});
  EXPECT_TRUE(log.Contains("no web address is set for the terms page"));
  deployment->termsUrl.clear();
  Click("termsButton");
  EXPECT_EQ(Opened().size(), 1u);
  EXPECT_FALSE(app.quitRequested());
}

TEST_F(MainMenuTest, RefusingThePrivacyPolicyQuitsAndStoresNothing) {
  prefs().DeleteKey("PrivacyPolicyAccepted");
  OpenMenu();
  Click("dontAgreeButton");
  EXPECT_TRUE(app.quitRequested());
  // Asks for the key itself and not its value, since a stored refusal would also leave something
  // behind.
  EXPECT_FALSE(prefs().HasKey("PrivacyPolicyAccepted"));
}

TEST_F(MainMenuTest, ExitPanelQuits) {
  OpenMenu();
  Click("ExitMenuButton");
  Click("exitButton");
  EXPECT_TRUE(app.quitRequested());
}

// A slot that reads as a saved game goes to the local game, which checks it against its table.
constexpr const char* kReadableSlot =
    "<SaveData><Players><Player><PlayerName>ANA</PlayerName><CultNumber>0</CultNumber>"
    "<MarkedByCultNum>0</MarkedByCultNum></Player></Players><GameplayManager><PlayerTurn>0</PlayerTurn>"
    "<DayNum>1</DayNum><Day>True</Day></GameplayManager></SaveData>";

TEST_F(MainMenuTest, LoadButtonsHandTheSlotOverAndLoadTheLocalGame) {
  ASSERT_TRUE(storage().Write("save.xml", kReadableSlot));
  ASSERT_TRUE(storage().Write("autosave.xml", kReadableSlot));
  OpenMenu();
  Click("loadGameButton");
  Click("LoadSaveButton");
  // The flags are read after the local game has loaded, which is where they are needed. load says
  // that a game is to be loaded, and autosave says from which of the two slots.
  EXPECT_TRUE(loadGame().load);
  EXPECT_FALSE(loadGame().autosave);
  EXPECT_EQ(app.scene()->name(), "Gameplay");
  OpenMenu();
  Click("loadGameButton");
  Click("LoadAutosaveButton");
  EXPECT_TRUE(loadGame().load);
  EXPECT_TRUE(loadGame().autosave);
}

// An empty or unreadable slot is named in the load panel, which stays; the menu stays too.
TEST_F(MainMenuTest, AnEmptyOrBrokenSlotIsNamedInTheLoadPanel) {
  // The autosave is cut off in the middle of the XML, and save.xml is never written, so one slot
  // is damaged and the other is empty.
  ASSERT_TRUE(storage().Write("autosave.xml", "<SaveData><Players>"));
  OpenMenu();
  Click("loadGameButton");
  const auto& message = Widget<ui::Label>("loadOptionsMessageText");
  for (const char* slot : {"LoadSaveButton", "LoadAutosaveButton"}) {
    Click(slot);
    EXPECT_EQ(app.scene()->name(), "MainMenu") << slot;
    EXPECT_FALSE(loadGame().load) << slot;
    EXPECT_TRUE(Widget<ui::Panel>("loadOptions").ActiveInHierarchy()) << slot;
    EXPECT_TRUE(message.ActiveInHierarchy()) << slot;
  }
  // The loop pressed the autosave button last, so the label now speaks of the damaged slot.
  // Pressing the other button again has to replace that text.
  EXPECT_TRUE(message.text.starts_with("The game in this slot is damaged")) << message.text;
  Click("LoadSaveButton");
  EXPECT_TRUE(message.text.starts_with("There is no game in this slot")) << message.text;
  // Opened again, the panel starts without the message.
  Click("loadBackButton");
  Click("loadGameButton");
  EXPECT_FALSE(message.ActiveInHierarchy());
}

TEST_F(MainMenuTest, RestartClearsAPendingLoadAndShowsTheBarBeforeTheLocalGame) {
  OpenMenu();
  // Stands for a slot chosen earlier. If restarting left it set, the local game would load that
  // slot instead of starting afresh.
  loadGame().load = true;
  Click("ExitMenuButton");
  Click("restartButton");
  EXPECT_FALSE(loadGame().load);
  EXPECT_TRUE(Widget<ui::Widget>("loadingGameplayBar").ActiveInHierarchy());
  EXPECT_TRUE(Widget<ui::Widget>("loadingVideo").ActiveInHierarchy());
  const float before = Widget<ui::Widget>("loadingSpinner").rect.rotation;
  Seconds(1);
  EXPECT_NE(Widget<ui::Widget>("loadingSpinner").rect.rotation, before);
  // After one second the menu is still there with its spinner turning, and after 3.1 seconds in
  // total the local game has replaced it.
  EXPECT_EQ(app.scene()->name(), "MainMenu");
  Seconds(2.1);
  EXPECT_EQ(app.scene()->name(), "Gameplay");
}

// An empty optional means that the key is not written before the menu opens. The last three fields
// are the two dropdown positions and the stored team count expected afterwards.
struct StoredChoice {
  std::optional<int> language;
  std::optional<int> cults;
  int languageShown;
  int cultsShown;
  int cultsStored;
};

void PrintTo(const StoredChoice& c, std::ostream* out) {
  *out << "language " << (c.language ? std::to_string(*c.language) : "unset") << " teams "
       << (c.cults ? std::to_string(*c.cults) : "unset");
}

// MainMenuTest already derives from testing::Test, so just the parameter interface is added.
// TestWithParam would bring in a second Test base.
class SettingsStart : public MainMenuTest, public ::testing::WithParamInterface<StoredChoice> {};

TEST_P(SettingsStart, ShowsTheStoredChoices) {
  const auto& c = GetParam();
  if (c.language) prefs().SetInt("language", *c.language);
  if (c.cults) prefs().SetInt("cultsNumber", *c.cults);
  OpenMenu();
  EXPECT_EQ(Widget<ui::Dropdown>("languageSelector").value, c.languageShown);
  EXPECT_EQ(Widget<ui::Dropdown>("numberOfCults").value, c.cultsShown);
  EXPECT_EQ(prefs().GetInt("cultsNumber"), c.cultsStored);
}

// The team dropdown counts from 0, so a stored 3 shows position 2. With nothing stored it shows
// position 0 and stores 1. Stored team counts of 0 and 7 also show position 0 but are left as they
// are. Languages 26 and 57 are shown as stored, while 99 and -1 fall back to 0.
INSTANTIATE_TEST_SUITE_P(Stores, SettingsStart,
                         ::testing::Values(StoredChoice{26, 3, 26, 2, 3},
                                           StoredChoice{57, std::nullopt, 57, 0, 1},
                                           StoredChoice{99, 0, 0, 0, 0}, StoredChoice{-1, 7, 0, 0, 7}));

TEST_F(MainMenuTest, NameFieldsSelectAllTheirTextWhenPressed) {
  prefs().SetInt("totalPlayers", 1);
  prefs().SetString("player1Name", "Zoë");
  OpenMenu();
  Click("playersLibraryButton");
  Seconds(1.1);
  Click("playerEntry1");
  Click("editPlayerInputField");
  auto keyboard = dynamic_cast<headless::ScriptedKeyboard&>(app.Get<services::Keyboard>()).Current();
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(keyboard->text, "Zoë");
  EXPECT_EQ(keyboard->selectionStart, 0u);
  // The selection is measured in bytes, not letters: in UTF-8 "ë" takes two bytes, so the end is 4
  // and not 3.
  EXPECT_EQ(keyboard->selectionEnd, std::string("Zoë").size());
}

TEST_F(MainMenuTest, TheLoadingCoverTakesTouchesOnlyWhileShown) {
  // Loads the scene directly and runs just two frames, to catch the cover while it is still up.
  app.LoadScene("MainMenu");
  Frames(2);
  auto& cover = Widget<ui::Widget>("loadingScreen");
  EXPECT_TRUE(cover.raycastTarget);
  Seconds(1.5);
  EXPECT_FALSE(cover.activeSelf);
  EXPECT_FALSE(cover.raycastTarget);
  cover.SetActive(true);
  // The cover takes touches again once a frame has run after it is shown.
  Frames(1);
  EXPECT_TRUE(cover.raycastTarget);
}

}  // namespace
}  // namespace ww::testing
