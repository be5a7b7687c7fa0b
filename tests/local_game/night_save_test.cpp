// A night saved in the middle of a WILD player's victim choice, through the game's own buttons,
// and loaded in a new App: the choice is open again on the same victim, and the pair that had
// recognised one side before the save completes its recognition and shocks its victim.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "local_game/gameplay_manager.h"
#include "platform/script/scenario_runner.h"
#include "platform/services/file_io.h"
#include "platform/services/storage.h"
#include "text/text_scene_fixture.h"

namespace ww::testing {
namespace {

using local_game::GameplayManager;

class NightSave : public ::testing::Test {
 protected:
  void SetUp() override {
    root = MakeTempFolder("ww-night-save");
    content::ServerSettings settings;
    settings.contentDir = std::filesystem::path(WW_SOURCE_DIR) / "content";
    settings.dataDir = root / "server";
    settings.port = 0;
    server = std::make_unique<content::ContentServer>(settings, [](std::string_view) {});
    ASSERT_TRUE(server->Start());
  }
  void TearDown() override {
    runner.reset();
    device.reset();
    server->Stop();
    std::filesystem::remove_all(root);
  }

  // A new App over the same data folder, as after closing the game and starting it again.
  void NewApp() {
    runner.reset();
    device = std::make_unique<Device>(root / "device", server->baseUrl());
    runner = std::make_unique<script::ScenarioRunner>(device->app, out, err);
  }

  void Play(const std::string& lines) { ASSERT_EQ(runner->Run(lines, "night-save"), 0) << err.str(); }

  // BELA and CILI are the WILD pair of LIME; the night order is ANA, BELA, CILI, DANI, EDIT.
  void PlayTheRoleMeeting() {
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
drop ANA 1
drop BELA 4
drop CILI 7
drop DANI 10
drop EDIT 13
click letsGoButton
click ChangeCommonWordOkButton
)");
    for (int turn = 0; turn < 5; ++turn) Play("hold showRoleButton 1.1\nclick okButton\n");
  }

  // What the closing of the day's vote summary leaves: the day put away, the first turn open.
  void StartNight() {
    const auto& canvas = *device->app.FindAs<ui::Canvas>(ui::Canvas::kObjectName);
    for (const char* panel : {"dayStart", "voting", "cultistsGuessSummary"})
      canvas.Require<ui::Widget>(panel).SetActive(false);
    GameplayManager& manager = *device->app.FindAs<GameplayManager>("GameplayManager");
    manager.day = false;
    manager.playerTurn = 0;
    manager.PlayerMeeting();
    Play("frames 1\n");
  }

  // ANA passes, BELA recognises CILI and points at EDIT, and the game is saved by hand.
  void SaveInTheVictimChoice() {
    NewApp();
    PlayTheRoleMeeting();
    StartNight();
    Play(R"(hold showRoleButton 1.1
click nightGuessNoIdeaButton
hold showRoleButton 1.1
tap CILI
click nightGuessSubmitButton
expect GameplayManager.cultistsGuesses[0] == 0.5
tap EDIT
expect cultistsGuessResultButton.interactable == true
click SaveGameButton
)");
  }

  std::filesystem::path root;
  std::unique_ptr<content::ContentServer> server;
  std::unique_ptr<Device> device;
  std::ostringstream out;
  std::ostringstream err;
  std::unique_ptr<script::ScenarioRunner> runner;
};

TEST_F(NightSave, AVictimChoiceSavedAtNightIsOpenAgainInANewAppAndThePairStillKills) {
  ASSERT_NO_FATAL_FAILURE(SaveInTheVictimChoice());
  const std::string autosave = device->app.Get<services::Storage>().Read("autosave.xml").value_or("");

  NewApp();
  Play(R"(open Gameplay
click LoadGameButton
click LoadSaveButton
wait 2
expect LoadGame.load == true
expect GameplayManager.day == false
expect GameplayManager.dayNum == 1
expect GameplayManager.playerTurn == 1
expect GameplayManager.markForKill == true
expect GameplayManager.correctGuess == true
expect startUp.active == false
expect playerMeeting.active == false
expect nightGuess.active == false
expect nightGuessCultResponse.active == true
expect nightGuessCultResponseText.text == "Right! That is your partner.\nNow choose the player you want to shock tonight."
expect cultistsGuessResultButton.interactable == true
expect player:BELA.orientation == LIME
expect player:CILI.orientation == LIME
expect player:ANA.goodOrientation == true
expect player:BELA.partnerGuessed == true
expect player:BELA.partnerGuesses.length == 1
expect player:BELA.partnerGuesses[0].playerName == CILI
expect player:CILI.statusText.text == "Your partner"
expect player:EDIT.markedForKill == true
expect player:EDIT.marked3 == true
expect player:EDIT.select.active == true
expect GameplayManager.cultistsGuesses[0] == 0.5
)");
  // The start of the load wrote no autosave.
  EXPECT_EQ(device->app.Get<services::Storage>().Read("autosave.xml").value_or(""), autosave);
  Play(R"(click cultistsGuessResultButton
expect player:BELA.playerMarkedForKill.playerName == EDIT
hold showRoleButton 1.1
tap BELA
click nightGuessSubmitButton
expect GameplayManager.cultistsGuesses[0] == 1
tap EDIT
click cultistsGuessResultButton
hold showRoleButton 1.1
click nightGuessNoIdeaButton
hold showRoleButton 1.1
click nightGuessNoIdeaButton
expect nextDayStarts.active == true
expect player:EDIT.alive == false
)");
}

// The slot of that night, written at a fixed seed, byte for byte: a change of the saved-game format
// (or of the texts it keeps) shows up here. When the change is meant, WW_UPDATE_GOLDEN=1 rewrites
// the committed slot.
TEST_F(NightSave, TheSlotOfTheVictimChoiceIsTheCommittedOne) {
  ASSERT_NO_FATAL_FAILURE(SaveInTheVictimChoice());
  const std::string slot = device->app.Get<services::Storage>().Read("save.xml").value_or("");
  const std::filesystem::path golden =
      std::filesystem::path(WW_SOURCE_DIR) / "tests/local_game/golden/night_victim_choice.xml";
  if (std::getenv("WW_UPDATE_GOLDEN")) WriteFile(golden, slot);
  EXPECT_EQ(slot, services::ReadWholeFile(golden).value_or("")) << "the committed slot is " << golden;
}

}  // namespace
}  // namespace ww::testing
