// The sudden death at the table: the press-and-hold on a token and on its magnified word button,
// the armed buttons, the summary a decision leads to, and a sudden death loaded from a slot.
#include <gtest/gtest.h>

#include <ostream>

#include "local_game/gameplay_manager.h"
#include "local_game/gameplay_screens.h"
#include "platform/services/prefs.h"
#include "platform/services/storage.h"
#include "platform/ui/canvas.h"
#include "roster/load_game.h"
#include "text/text_scene_fixture.h"

namespace ww::testing {
namespace {

using local_game::CaptionOf;
using local_game::GameplayManager;
using local_game::Player;

// Plays the sudden death in the real gameplay scene, stepping game time by hand at sixty frames a
// second. The fixture stores texts, names and seats, opens the scene, deals fixed roles and begins
// the sudden death; the tests then press widgets through the canvas and read player states, labels
// and marks. Gesture runs each of its tests once on the tokens and once on the magnified buttons.
// LastPlayer skips the gestures and asks the manager directly for the outcome.
constexpr double kFrame = 1.0 / 60;

// Outcomes are joined from these pieces, as in "Team " + "PLUM" + " wins", so the spaces at their
// ends matter to the exact texts compared below.
const char* const kTexts = R"(<string name="SanesWonText">SANE wins</string>
<string name="WildTeamWonTextPart1">Team </string>
<string name="WildTeamWonTextPart2"> wins</string>
<string name="EveryoneLosesText">Nobody wins</string>
<string name="FunniestPlayerText1">Funniest: </string>
<string name="PanickingMistakeText"> panicked</string>
<string name="HandshakeButton">Handshake</string>
<string name="HandshakeButtonClickedText">Tap two</string>
<string name="PanicButton">Panic</string>
<string name="PanicButtonClickedText">Tap one</string>
)";

// Four players at the table: ANA and DANI are SANE, BELA and CILI the WILD pair of PLUM. DANI is
// already out, so the sudden death of three begins.
class SuddenDeath : public ContentFixture {
 protected:
  // The order matters: texts, preferences and seats are stored before the scene opens, the players
  // exist only after its first frames, and the roles, with DANI's death, must be dealt before the
  // sudden death begins.
  void SetUp() override {
    ContentFixture::SetUp();
    WriteLanguage("english", kTexts);
    device = NewDevice();
    auto& prefs = device->app.Get<services::Prefs>();
    prefs.SetInt("firstTimeDataDownloaded", 1);
    prefs.SetInt("welcome", 1);
    prefs.SetInt("totalPlayers", 4);
    const char* names[] = {"Ana", "Bela", "Cili", "Dani"};
    for (int i = 0; i < 4; ++i) prefs.SetString("player" + std::to_string(i + 1) + "Name", names[i]);
    device->app.Get<services::Storage>().Write(
        "playerPositions.xml", R"(<players><player seat="1">ANA</player><player seat="2">BELA</player>
                                  <player seat="3">CILI</player><player seat="4">DANI</player></players>)");
    ASSERT_TRUE(device->Open("Gameplay"));
    Frames(3);
    // These pointers belong to the scene just opened, and a test that opens it again has to look
    // them up anew.
    manager = device->app.FindAs<GameplayManager>(GameplayManager::kObjectName);
    canvas = device->app.FindAs<ui::Canvas>(ui::Canvas::kObjectName);
    ASSERT_EQ(manager->players.size(), 4u);
    DealRoles();
    manager->BeginSuddenDeath(true);
  }

  void DealRoles() {
    manager->state().phase = rules::Phase::DayVote;
    // The night order is kept twice, as pointers in the manager and as indices in the state. Both
    // have to agree: index 2 stands for players[2].
    manager->nightOrder = manager->players;
    manager->state().nightOrder = {0, 1, 2, 3};
    for (Player* player : manager->nightOrder) {
      const bool wild = player->state().playerName == "BELA" || player->state().playerName == "CILI";
      player->state().goodOrientation = !wild;
      // The two WILD players share number 1, which makes them partners; SANE players have 0.
      player->state().cultNumber = wild ? 1 : 0;
      player->state().orientation = wild ? "PLUM" : "SANE";
    }
    At("DANI").state().alive = false;
  }

  void Frames(int count) {
    for (int frame = 0; frame < count; ++frame) device->app.Frame(kFrame);
  }
  // Throws instead of returning null, so a mistyped name ends the test with that name in the
  // message. Names are the capitals of the seat file.
  Player& At(std::string_view name) {
    for (Player* player : manager->players) {
      if (player->state().playerName == name) return *player;
    }
    throw std::runtime_error("no player " + std::string(name));
  }
  // Throws when the canvas has no widget of this name and type, so callers need no null check.
  template <class T = ui::Widget>
  T& Widget(std::string_view name) {
    auto* widget = canvas->FindAs<T>(name);
    if (!widget) throw std::runtime_error("no widget " + std::string(name));
    return *widget;
  }
  // Runs one frame after the press so that the scene handles it; that frame is already part of the
  // hold.
  void Press(ui::Widget& widget) {
    canvas->PressWidget(widget);
    Frames(1);
  }
  void Release(ui::Widget& widget) {
    canvas->ReleaseWidget(widget);
    Frames(1);
  }
  // Holds for about the given seconds of game time, counted from the press's frame.
  void Hold(ui::Widget& widget, double seconds) {
    Press(widget);
    // Press has run one frame already, hence the minus one: 0.5 s is 30 frames, 1 there and 29
    // here.
    Frames(static_cast<int>(seconds / kFrame) - 1);
    Release(widget);
  }
  // One frame's worth of holding leaves no further frames, so the button is released right after
  // the press's own frame.
  void Click(std::string_view button) { Hold(Widget(button), kFrame); }

  std::unique_ptr<Device> device;
  GameplayManager* manager = nullptr;
  ui::Canvas* canvas = nullptr;
};

TEST_F(SuddenDeath, BeginsWithTheActionPanelAndThePlayersInIt) {
  EXPECT_TRUE(manager->state().suddenDeathBool());
  EXPECT_FALSE(manager->state().killPlayers());
  EXPECT_TRUE(Widget("suddenDeath").activeSelf);
  // The magnified view has one set of buttons for the day's vote and one for the sudden death, and
  // just one of them may be on.
  EXPECT_FALSE(Widget("magnifyDayVoteButtons").activeSelf);
  EXPECT_TRUE(Widget("magnifySuddenDeathButtons").activeSelf);
  EXPECT_TRUE(At("DANI").cover->activeSelf);
  // DANI was dead before the sudden death began, so his cover is on from the start, in blue.
  EXPECT_EQ(At("DANI").cover->color, manager->blue);
  EXPECT_FALSE(At("ANA").cover->activeSelf);
}

// The slot does not keep which buttons the magnified view offers; a sudden death loaded from it
// offers its own, as the live one does, and not the vote's.
TEST_F(SuddenDeath, ALoadedSuddenDeathOffersItsOwnMagnifiedButtons) {
  manager->SaveGameButton();
  auto& loadGame = *device->app.FindAs<roster::LoadGame>(roster::LoadGame::kObjectName);
  // The flags are set before the scene opens again, because its start-up is what acts on them.
  loadGame.load = true;
  loadGame.autosave = false;
  ASSERT_TRUE(device->Open("Gameplay"));
  Frames(3);
  // Widget and At go through these members; without the new lookup they would still point into the
  // scene that was replaced.
  manager = device->app.FindAs<GameplayManager>(GameplayManager::kObjectName);
  canvas = device->app.FindAs<ui::Canvas>(ui::Canvas::kObjectName);
  ASSERT_TRUE(manager->state().suddenDeathBool());
  EXPECT_TRUE(Widget("suddenDeath").activeSelf);
  EXPECT_FALSE(Widget("magnifyDayVoteButtons").activeSelf);
  EXPECT_TRUE(Widget("magnifySuddenDeathButtons").activeSelf);
}

// A gesture is made either on the token at the table or on its word button in the magnified row.
enum class Surface { Token, MagnifiedButton };

void PrintTo(Surface surface, std::ostream* out) {
  *out << (surface == Surface::Token ? "token" : "magnified button");
}

class Gesture : public SuddenDeath, public ::testing::WithParamInterface<Surface> {
 protected:
  // For the magnified surface this also opens the view if it is closed. A decision closes it, so
  // calling this again afterwards would open it once more.
  ui::Widget& On(std::string_view name) {
    if (GetParam() == Surface::Token) return At(name).token();
    if (!manager->magnifiedBool) manager->Magnifier();
    return Widget("magnifiedWords:" + std::string(name));
  }
  // Finds the bar on the same surface as On but does not open the magnified view, so the tests
  // call On first.
  ui::Image& Bar(std::string_view name) {
    if (GetParam() == Surface::Token) return *At(name).suddenDeathBar;
    return Widget<ui::Image>("magnifiedSuddenDeathBar:" + std::string(name));
  }
};

TEST_P(Gesture, AShortTapOffersAHandshakeAndASecondWithdrawsIt) {
  // 0.1 s is six frames, well short of the half second that withdraws offers.
  Hold(On("ANA"), 0.1);
  EXPECT_TRUE(At("ANA").state().suddenDeath);
  EXPECT_TRUE(At("ANA").handshake->activeSelf);
  EXPECT_FALSE(Widget("gameSummary").activeSelf);
  Hold(On("ANA"), 0.1);
  EXPECT_FALSE(At("ANA").state().suddenDeath);
  EXPECT_FALSE(At("ANA").handshake->activeSelf);
}

TEST_P(Gesture, AHalfSecondHoldWithdrawsEveryOffer) {
  Hold(On("ANA"), 0.1);
  // 30 frames are enough to withdraw ANA's offer but far from the 1.2 s of a panic, so BELA stays
  // alive and makes no offer of his own.
  Hold(On("BELA"), 0.5);
  EXPECT_FALSE(At("ANA").state().suddenDeath);
  EXPECT_FALSE(At("ANA").handshake->activeSelf);
  EXPECT_FALSE(At("BELA").state().suddenDeath);
  EXPECT_TRUE(At("BELA").state().alive);
}

TEST_P(Gesture, HoldingPanicsOnceOnePointTwoSecondsHavePassed) {
  // The widget is kept for the release: the panic closes the magnified view, and a second call to
  // On would open it again and spoil the checks at the end.
  ui::Widget& held = On("ANA");
  ui::Image& bar = Bar("ANA");
  Press(held);
  // With the press's frame this makes 61 frames, about 1.02 s: the bar is well filled, but nobody
  // has panicked.
  Frames(60);
  EXPECT_TRUE(At("ANA").state().alive);
  EXPECT_GT(bar.fillAmount, 0.7f);
  // Now 73 frames, about 1.22 s. The panic comes while the finger is still down, without waiting
  // for the release.
  Frames(12);
  EXPECT_FALSE(At("ANA").state().alive);
  EXPECT_TRUE(At("ANA").state().panicked);
  EXPECT_EQ(bar.fillAmount, 0);
  // Holding on for 18 more frames and then letting go must not count as another gesture.
  Frames(18);
  Release(held);
  // ANA was SANE beside the two partners of PLUM: a panic in time saves the SANE side.
  EXPECT_TRUE(Widget("gameSummary").ActiveInHierarchy());
  EXPECT_FALSE(manager->magnifiedBool);
  EXPECT_FALSE(Widget("magnified").activeSelf);
  EXPECT_EQ(Widget<ui::Label>("outcomeText").text, "SANE wins");
}

TEST_P(Gesture, AnArmedHandshakeTakesATapAtOnceAndNoHoldFillsTheBar) {
  Click("handshakeButtonUI");
  EXPECT_EQ(CaptionOf(Widget<ui::Button>("handshakeButtonUI")).text, "Tap two");
  // Arming changes the caption on the table's button and on its twin in the magnified view, while
  // the panic button keeps its own.
  EXPECT_EQ(CaptionOf(Widget<ui::Button>("magnifyHandshakeButtonUI")).text, "Tap two");
  EXPECT_EQ(CaptionOf(Widget<ui::Button>("panicButtonUI")).text, "Panic");
  ui::Widget& held = On("ANA");
  Press(held);
  // 90 frames with the press's own, 1.5 s in all: past the panic limit, yet with the handshake
  // armed the hold neither fills the bar nor kills.
  Frames(89);
  EXPECT_EQ(Bar("ANA").fillAmount, 0);
  EXPECT_TRUE(At("ANA").state().alive);
  EXPECT_TRUE(At("ANA").state().suddenDeath);
  Release(held);
  // The offer was made on the press, so the release must not toggle it off again.
  EXPECT_TRUE(At("ANA").state().suddenDeath);
}

TEST_P(Gesture, AnArmedPanicTakesATapAtOnceAndWithdrawsTheOffers) {
  Hold(On("BELA"), 0.1);
  // Arming the panic alone withdraws BELA's offer, before any token is touched.
  Click("panicButtonUI");
  EXPECT_FALSE(At("BELA").state().suddenDeath);
  EXPECT_EQ(CaptionOf(Widget<ui::Button>("panicButtonUI")).text, "Tap one");
  EXPECT_EQ(CaptionOf(Widget<ui::Button>("handshakeButtonUI")).text, "Handshake");
  Hold(On("BELA"), 0.1);
  // BELA panicked with his partner and a SANE player alive: the SANE side wins.
  EXPECT_FALSE(At("BELA").state().alive);
  EXPECT_EQ(Widget<ui::Label>("outcomeText").text, "SANE wins");
}

TEST_P(Gesture, TheDeadTakeNoGesture) {
  // Tried first unarmed, where a tap would offer a handshake, then with the panic armed, where it
  // would panic at once.
  Hold(On("DANI"), 0.1);
  EXPECT_FALSE(At("DANI").state().suddenDeath);
  Click("panicButtonUI");
  Hold(On("DANI"), 0.1);
  EXPECT_FALSE(At("DANI").state().panicked);
}

// GoogleTest allows no spaces in these names, so they differ from the text PrintTo gives.
INSTANTIATE_TEST_SUITE_P(Surfaces, Gesture, ::testing::Values(Surface::Token, Surface::MagnifiedButton),
                         [](const auto& surface) {
                           return surface.param == Surface::Token ? "Token" : "MagnifiedButton";
                         });

TEST_F(SuddenDeath, AHandshakeWithAWildPlayerEndsTheGameWithTheRolesShown) {
  core::LogRecorder log(device->app.log());
  // A guessed player becomes the funniest, which adds the second line to the outcome and the
  // clown. Tests that leave this count alone expect the outcome without that line.
  At("CILI").state().timesGuessed = 2;
  // The first tap only makes an offer; CILI's completes the handshake and ends the game. Who
  // offered first is kept, as the two indices below show.
  Hold(At("ANA").token(), 0.1);
  Hold(At("CILI").token(), 0.1);
  EXPECT_TRUE(log.Contains("handshake"));
  EXPECT_TRUE(log.Contains("handshaken cult win"));
  EXPECT_EQ(manager->PlayerAt(manager->state().firstHandshakePlayer), &At("ANA"));
  EXPECT_EQ(manager->PlayerAt(manager->state().secondHandshakePlayer), &At("CILI"));
  EXPECT_FALSE(manager->state().suddenDeathBool());
  EXPECT_FALSE(Widget("suddenDeath").activeSelf);
  EXPECT_TRUE(Widget("gameSummary").activeSelf);
  EXPECT_EQ(Widget<ui::Label>("outcomeText").text, "Team PLUM wins\nFunniest: CILI");
  EXPECT_TRUE(At("CILI").clown->activeSelf);
  // BELA wins too, though only CILI shook hands: the victory goes to the whole team.
  for (const char* wild : {"BELA", "CILI"}) {
    EXPECT_TRUE(At(wild).winner->activeSelf) << wild;
    EXPECT_EQ(At(wild).winner->color, At(wild).red) << wild;
    EXPECT_EQ(At(wild).teamColor->color, (ui::Color{1, 0, 0, 1})) << wild;
    EXPECT_EQ(At(wild).roleText->text, "PLUM WILD") << wild;
  }
  // DANI was out before the handshake, but his role is revealed as well and his cover is taken
  // off.
  for (const char* sane : {"ANA", "DANI"}) {
    EXPECT_FALSE(At(sane).winner->activeSelf) << sane;
    EXPECT_EQ(At(sane).teamColor->color, (ui::Color{0, 1, 0, 1})) << sane;
    EXPECT_EQ(At(sane).roleText->text, "SANE") << sane;
    EXPECT_TRUE(At(sane).teamColor->activeSelf) << sane;
    EXPECT_FALSE(At(sane).cover->activeSelf) << sane;
    EXPECT_FALSE(At(sane).handshake->activeSelf) << sane;
  }
}

TEST_F(SuddenDeath, AWildPanicBesideTwoSaneLetsThemPlayOn) {
  // Changes who is alive after the sudden death began: ANA and DANI are SANE, BELA is alone. His
  // panic leaves two SANE players, so the game goes on, whereas with CILI alive it would end.
  At("DANI").state().alive = true;
  At("CILI").state().alive = false;
  Click("panicButtonUI");
  Hold(At("BELA").token(), 0.1);
  EXPECT_TRUE(manager->state().suddenDeathBool());
  EXPECT_EQ(Widget<ui::Label>("suddenDeathText").text, "BELA panicked");
  EXPECT_FALSE(Widget("gameSummary").activeSelf);
  // The two SANE players shake hands and win.
  Click("handshakeButtonUI");
  Hold(At("ANA").token(), 0.1);
  Hold(At("DANI").token(), 0.1);
  EXPECT_EQ(Widget<ui::Label>("outcomeText").text, "SANE wins");
  EXPECT_TRUE(At("ANA").winner->activeSelf);
  EXPECT_EQ(At("ANA").winner->color, At("ANA").green);
}

TEST_F(SuddenDeath, TwoPartnersLeftWinAsTheSuddenDeathBegins) {
  core::LogRecorder log(device->app.log());
  // Leaves BELA and CILI, who share a cult number. Beginning again has to decide the game at once,
  // with no gesture.
  At("ANA").state().alive = false;
  manager->BeginSuddenDeath(false);
  EXPECT_TRUE(log.Contains("this cult wins"));
  EXPECT_EQ(Widget<ui::Label>("outcomeText").text, "Team PLUM wins");
  EXPECT_TRUE(Widget("gameSummary").activeSelf);
}

// One survivor, and everyone who then wins. The winners include dead partners, such as DANI when
// ANA is left.
struct LastCase {
  const char* survivor;
  const char* outcome;
  std::vector<const char*> winners;
};

void PrintTo(const LastCase& c, std::ostream* out) { *out << c.survivor << " left"; }

class LastPlayer : public SuddenDeath, public ::testing::WithParamInterface<LastCase> {};

TEST_P(LastPlayer, WinsForHisSide) {
  for (Player* player : manager->nightOrder)
    player->state().alive = player->state().playerName == GetParam().survivor;
  manager->LastPlayerSideWins();
  EXPECT_EQ(Widget<ui::Label>("outcomeText").text, GetParam().outcome);
  for (Player* player : manager->nightOrder) {
    const auto& winners = GetParam().winners;
    // The mark is compared for all four players, so a loser who gets one fails the test just as a
    // winner without one does.
    const bool won = std::find_if(winners.begin(), winners.end(), [&](const char* name) {
                       return player->state().playerName == name;
                     }) != winners.end();
    EXPECT_EQ(player->winner->activeSelf, won) << player->state().playerName;
  }
}

INSTANTIATE_TEST_SUITE_P(Survivors, LastPlayer,
                         ::testing::Values(LastCase{"ANA", "SANE wins", {"ANA", "DANI"}},
                                           LastCase{"CILI", "Team PLUM wins", {"BELA", "CILI"}}),
                         [](const auto& test) { return std::string(test.param.survivor); });

}  // namespace
}  // namespace ww::testing
