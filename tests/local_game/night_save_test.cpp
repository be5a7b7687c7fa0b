// A night saved in the middle of a WILD player's victim choice, through the game's own buttons,
// and loaded in a new App: the choice is open again on the same victim, and the pair that had
// recognised one side before the save completes its recognition and shocks its victim.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/services/file_io.h"
#include "platform/services/storage.h"
#include "table/night_table.h"

namespace ww::testing {
namespace {

using local_game::GameplayManager;

class NightSave : public NightTable {
 protected:
  // ANA passes, BELA recognises CILI and points at EDIT, and the game is saved by hand.
  void SaveInTheVictimChoice() {
    StartGame();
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
  // The open choice moves on a tap as before the save, and comes back.
  Play(R"(tap DANI
expect player:EDIT.select.active == false
expect player:EDIT.marked3 == false
expect player:DANI.marked3 == true
tap EDIT
expect player:DANI.select.active == false
click cultistsGuessResultButton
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
