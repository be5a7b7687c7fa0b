// Nights at a table of five, played through the taps and buttons of the Gameplay scene: partner
// guesses and their recognition values, the victims, the night report, the funniest-player powers
// and the morning. BELA and CILI are the WILD pair of LIME; the night order is ANA, BELA, CILI,
// DANI, EDIT. Each test starts the night the way the day's vote summary does.
#include <gtest/gtest.h>

#include <sstream>

#include "local_game/gameplay_manager.h"
#include "platform/script/scenario_runner.h"
#include "text/text_scene_fixture.h"

namespace ww::testing {
namespace {

using local_game::GameplayManager;
using local_game::Player;

class NightAtTheTable : public ::testing::Test {
 protected:
  void SetUp() override {
    root = MakeTempFolder("ww-night");
    content::ServerSettings settings;
    settings.contentDir = std::filesystem::path(WW_SOURCE_DIR) / "content";
    settings.dataDir = root / "server";
    settings.port = 0;
    server = std::make_unique<content::ContentServer>(settings, [](std::string_view) {});
    ASSERT_TRUE(server->Start());
    device = std::make_unique<Device>(root / "device", server->baseUrl());
    runner = std::make_unique<script::ScenarioRunner>(device->app, out, err);
  }
  void TearDown() override {
    runner.reset();
    device.reset();
    server->Stop();
    std::filesystem::remove_all(root);
  }

  // Runs scenario lines against the device; a broken line fails the test with its message.
  void Play(const std::string& lines) { ASSERT_EQ(runner->Run(lines, "night"), 0) << err.str(); }

  GameplayManager& Manager() const { return *device->app.FindAs<GameplayManager>("GameplayManager"); }
  Player& Seated(const char* name) const {
    for (Player* player : Manager().nightOrder) {
      if (player->playerName == name) return *player;
    }
    throw std::runtime_error(std::string("nobody seated as ") + name);
  }

  // Seats the five, sets the power and plays the common-word choice and the role meeting.
  void StartGame(int power, const std::string& options = "") {
    Play(R"(seed 2
prefs set totalPlayers 5
prefs set player1Name Ana
prefs set player2Name Bela
prefs set player3Name Cili
prefs set player4Name Dani
prefs set player5Name Edit
prefs set welcome 1
open Gameplay
data write "/Dictionaries/English - Extended dictionary.txt" "apple\nplum\npear\nfig\nkiwi\nlime"
choose languageSelector 15
choose funniestPlayerPowerDropdown )" +
         std::to_string(power) + "\n" + options + R"(
drop ANA 1
drop BELA 4
drop CILI 7
drop DANI 10
drop EDIT 13
click letsGoButton
click ChangeCommonWordOkButton
)");
    for (int turn = 0; turn < 5; ++turn) Play("hold showRoleButton 1.1\nclick okButton\n");
    ASSERT_EQ(Seated("BELA").orientation, "LIME");
    ASSERT_EQ(Seated("CILI").orientation, "LIME");
  }

  // What the day and the closing of its vote summary leave: the day's panels and the night report
  // put away, the funniest count started afresh, and the first night turn open.
  void StartNight() {
    const auto& canvas = *device->app.FindAs<ui::Canvas>(ui::Canvas::kObjectName);
    for (const char* panel : {"dayStart", "voting", "cultistsGuessSummary"})
      canvas.Require<ui::Widget>(panel).SetActive(false);
    GameplayManager& manager = Manager();
    for (Player* player : manager.nightOrder) player->timesGuessed = 0;
    manager.day = false;
    manager.playerTurn = 0;
    manager.PlayerMeeting();
    Play("frames 1\n");
  }

  // The turn of a player who passes.
  static std::string Pass() { return "hold showRoleButton 1.1\nclick nightGuessNoIdeaButton\n"; }

  std::filesystem::path root;
  std::unique_ptr<content::ContentServer> server;
  std::unique_ptr<Device> device;
  std::ostringstream out;
  std::ostringstream err;
  std::unique_ptr<script::ScenarioRunner> runner;
};

TEST_F(NightAtTheTable, BothPartnersRightShockTheSameVictim) {
  StartGame(0);
  StartNight();
  Play(R"(hold showRoleButton 1.1
expect nightGuess.active == true
expect playerMeeting.active == false
expect nightGuessGuessButton.active == true
expect nightGuessSubmitButton.active == false
expect currentPlayerTeamInfo1.text == "Team: <color=lime>SANE</color>"
expect player:ANA.statusText.text == You
click nightGuessNoIdeaButton
hold showRoleButton 1.1
expect currentPlayerTeamInfo1.text == "Team: <color=red>LIME WILD (Red)</color>"
expect nightGuessSubmitButton.interactable == false
tap CILI
expect player:CILI.handshake.active == true
expect nightGuessSubmitButton.interactable == true
click nightGuessSubmitButton
expect GameplayManager.cultistsGuesses[0] == 0.5
expect nightGuess.active == false
expect nightGuessCultResponse.active == true
expect nightGuessCultResponseText.text == "Right! That is your partner.\nNow choose the player you want to shock tonight."
expect player:CILI.statusText.text == "Your partner"
expect cultistsGuessResultButton.interactable == false
tap EDIT
expect player:EDIT.select.active == true
click cultistsGuessResultButton
expect player:BELA.playerMarkedForKill.playerName == EDIT
expect player:EDIT.marked == true
hold showRoleButton 1.1
tap BELA
click nightGuessSubmitButton
expect GameplayManager.cultistsGuesses[0] == 1
# the victim BELA confirmed is marked with one tap all the same
tap EDIT
expect cultistsGuessResultButton.interactable == true
expect cultistsGuessResultButtonText.text == OK
click cultistsGuessResultButton
expect player:CILI.playerMarkedForKill.playerName == EDIT
)" + Pass() +
       Pass() + R"(
expect nextDayStarts.active == true
expect cultistsGuessSummary.active == false
expect player:EDIT.alive == false
expect player:EDIT.marked == false
expect player:BELA.playerMarkedForKill == null
click NextDayStartsOkButton
expect nextDayStarts.active == false
expect cultistsGuessSummary.active == true
expect cultistsGuessResultText.text == "The partners recognised each other.\nEDIT got the shock in the night."
expect player:EDIT.shocked.active == true
click CultistsAttemptSummaryOkButton
# the pair is complete: the next day goes straight to the vote
expect voting.active == true
expect cultistsGuessSummary.active == false
expect GameplayManager.killPlayers == true
expect GameplayManager.day == true
expect GameplayManager.dayNum == 2
expect player:EDIT.cover.active == true
)");
}

TEST_F(NightAtTheTable, TwoDifferentVictimsLoseOneOfThemAtRandom) {
  StartGame(0);
  StartNight();
  Play(Pass() + R"(hold showRoleButton 1.1
tap CILI
click nightGuessSubmitButton
tap DANI
click cultistsGuessResultButton
hold showRoleButton 1.1
tap BELA
click nightGuessSubmitButton
tap EDIT
click cultistsGuessResultButton
)" + Pass() +
       Pass() + "click NextDayStartsOkButton\n");
  EXPECT_NE(Seated("DANI").alive, Seated("EDIT").alive);
  EXPECT_EQ(Manager().playersKilledByCultists.size(), 1u);
}

TEST_F(NightAtTheTable, AHalfRecognisedTeamKillsNobodyAndIsOutAfterTheSecondNight) {
  StartGame(0);
  StartNight();
  Play(Pass() + R"(hold showRoleButton 1.1
tap CILI
click nightGuessSubmitButton
tap EDIT
click cultistsGuessResultButton
hold showRoleButton 1.1
tap DANI
click nightGuessSubmitButton
expect GameplayManager.correctGuess == false
expect nightGuessCultResponseText.text == "Wrong, that is not your partner. Look at the words again tomorrow."
expect cultistsGuessResultButton.interactable == true
click cultistsGuessResultButton
)" + Pass() +
       Pass() + R"(
expect GameplayManager.cultistsGuesses[0] == 0.5
expect player:EDIT.alive == true
click NextDayStartsOkButton
expect cultistsGuessResultText.text == "Only one partner recognised the other.\nThey get one more chance."
click CultistsAttemptSummaryOkButton
expect GameplayManager.dayNum == 2
expect GameplayManager.day == true
)");
  StartNight();
  Play(Pass() + R"(hold showRoleButton 1.1
# BELA has found CILI: the night opens on the victim choice
expect nightGuess.active == false
expect nightGuessCultResponseText.text == "You and your partner have found each other. Choose the player you want to shock tonight, then confirm."
expect player:CILI.statusText.text == "Your partner"
tap EDIT
click cultistsGuessResultButton
hold showRoleButton 1.1
expect player:DANI.status.active == true
expect player:DANI.statusText.text == "Not your partner"
click nightGuessNoIdeaButton
)" + Pass() +
       Pass() + R"(
expect player:EDIT.alive == true
expect player:BELA.alive == false
expect player:CILI.alive == false
expect GameplayManager.gameEnded == true
click NextDayStartsOkButton
expect cultistsGuessResultText.text contains "The partners did not recognise each other.\n"
expect cultistsGuessResultText.text contains "BELA"
expect cultistsGuessResultText.text contains "CILI"
expect cultistsGuessResultText.text contains " got the shock in the night."
click CultistsAttemptSummaryOkButton
expect gameSummary.active == true
)");
}

TEST_F(NightAtTheTable, TheNightChoicesHoldOneTokenEach) {
  StartGame(0, "toggle cultistsCanKillThemselvesToggle off");
  StartNight();
  Play(R"(hold showRoleButton 1.1
tap ANA
expect player:ANA.clown.active == false
expect nightGuessGuessButton.interactable == false
tap DANI
tap EDIT
expect player:DANI.clown.active == false
expect player:DANI.cultGuess == false
expect player:EDIT.clown.active == true
expect nightGuessGuessButtonText.text == OK
tap EDIT
expect player:EDIT.cultGuess == false
expect nightGuessGuessButton.interactable == false
expect nightGuessGuessButtonText.text == Confirm
tap EDIT
click nightGuessGuessButton
expect player:EDIT.timesGuessed == 1
expect player:ANA.cultsGuessed[0] == 0
hold showRoleButton 1.1
tap CILI
click nightGuessSubmitButton
# without shocks of their own, the WILD may not choose themselves or their partner
expect player:CILI.cover.active == true
tap CILI
tap BELA
expect cultistsGuessResultButton.interactable == false
tap ANA
tap DANI
expect player:ANA.select.active == false
expect player:ANA.markedForKill == false
expect player:DANI.marked3 == true
click cultistsGuessResultButton
expect player:BELA.playerMarkedForKill.playerName == DANI
)");
}

TEST_F(NightAtTheTable, ExtraIqRescuesTheFunniestPlayerOnce) {
  StartGame(2);
  StartNight();
  const std::string bothKillEdit = R"(hold showRoleButton 1.1
tap EDIT
click nightGuessGuessButton
hold showRoleButton 1.1
tap CILI
click nightGuessSubmitButton
tap EDIT
click cultistsGuessResultButton
hold showRoleButton 1.1
tap BELA
click nightGuessSubmitButton
tap EDIT
click cultistsGuessResultButton
hold showRoleButton 1.1
tap EDIT
click nightGuessGuessButton
)" + Pass();
  Play(bothKillEdit + R"(
expect GameplayManager.funniestPlayer.playerName == EDIT
expect player:EDIT.extraIQ == true
click NextDayStartsOkButton
expect cultistsGuessResultText.text == "The partners recognised each other.\nThanks to the extra IQ, the funniest player survived the shock!"
click CultistsAttemptSummaryOkButton
expect player:EDIT.alive == true
expect player:EDIT.shocked.active == false
expect player:EDIT.funniestPlayerPowerUsed == 1
)");
  StartNight();
  Play(R"(hold showRoleButton 1.1
tap EDIT
click nightGuessGuessButton
hold showRoleButton 1.1
tap EDIT
click cultistsGuessResultButton
hold showRoleButton 1.1
tap EDIT
click cultistsGuessResultButton
)" + Pass() +
       Pass() + R"(
click NextDayStartsOkButton
expect cultistsGuessResultText.text == "The partners recognised each other.\nEDIT got the shock in the night."
click CultistsAttemptSummaryOkButton
expect player:EDIT.alive == false
)");
}

TEST_F(NightAtTheTable, FunnySwapSendsTheShockToTheSwapPartner) {
  StartGame(3);
  StartNight();
  Play(R"(hold showRoleButton 1.1
tap EDIT
click nightGuessGuessButton
expect saneFunnySwap.active == true
expect nightGuess.active == false
expect currentPlayerTeamInfo3.text == "Team: <color=lime>SANE</color>"
expect saneFunnySwapOkButton.interactable == false
tap ANA
expect saneFunnySwapOkButton.interactable == false
tap DANI
click saneFunnySwapOkButton
expect player:ANA.funnySwappingPlayer.playerName == DANI
hold showRoleButton 1.1
tap CILI
click nightGuessSubmitButton
tap EDIT
click cultistsGuessResultButton
hold showRoleButton 1.1
tap BELA
click nightGuessSubmitButton
tap EDIT
click cultistsGuessResultButton
hold showRoleButton 1.1
tap EDIT
click nightGuessGuessButton
tap ANA
click saneFunnySwapOkButton
hold showRoleButton 1.1
tap ANA
click nightGuessGuessButton
tap DANI
click saneFunnySwapOkButton
expect nextDayStarts.active == true
expect GameplayManager.funniestPlayer.playerName == EDIT
expect player:EDIT.alive == true
expect player:EDIT.funniestPlayerPowerUsed == 1
expect player:DANI.alive == false
click NextDayStartsOkButton
expect cultistsGuessResultText.text == "The partners recognised each other.\nDANI got the shock in the night."
)");
}

TEST_F(NightAtTheTable, FiveWhoLoseTwoOnTheFirstDayPlayOnWithoutShocks) {
  StartGame(0);
  // The first day's vote shocked two SANE players at once.
  Seated("ANA").alive = false;
  Seated("DANI").alive = false;
  StartNight();
  Play(Pass() + R"(hold showRoleButton 1.1
tap CILI
click nightGuessSubmitButton
tap EDIT
click cultistsGuessResultButton
)" + Pass() +
       Pass() + Pass() + R"(
click NextDayStartsOkButton
click CultistsAttemptSummaryOkButton
expect suddenDeath.active == false
expect GameplayManager.cantKill == true
expect GameplayManager.dayNum == 2
expect player:EDIT.alive == true
)");
  StartNight();
  Play(Pass() + R"(hold showRoleButton 1.1
expect nightGuessCultResponseText.text == "No shocks tonight: with so few players left, the WILD cannot shock anyone for the rest of the game."
expect cultistsGuessResultButton.interactable == true
expect GameplayManager.markForKill == false
click cultistsGuessResultButton
hold showRoleButton 1.1
tap BELA
click nightGuessSubmitButton
expect GameplayManager.cultistsGuesses[0] == 1
expect nightGuessCultResponseText.text == "Right! That is your partner.\nNo shocks tonight: with so few players left, the WILD cannot shock anyone for the rest of the game."
click cultistsGuessResultButton
)" + Pass() +
       Pass() + R"(
click NextDayStartsOkButton
expect cultistsGuessResultText.text == "The partners recognised each other."
expect player:EDIT.alive == true
)");
}

}  // namespace
}  // namespace ww::testing
