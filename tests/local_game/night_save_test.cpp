// Nights saved through the game's own buttons and loaded in a new App: a WILD player's victim
// choice is open again on the same victim, and the pair that had recognised one side before the save
// completes its recognition and shocks its victim; every night choice shows what the live game
// showed; and the first night's funniest player is still named on a second day loaded and won.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/services/file_io.h"
#include "platform/services/storage.h"
#include "platform/ui/canvas.h"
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

  // The save slot just written equals the committed one of that name in golden/.
  void ExpectCommittedSlot(const char* name) {
    const std::string slot = device->app.Get<services::Storage>().Read("save.xml").value_or("");
    const std::filesystem::path golden =
        std::filesystem::path(WW_SOURCE_DIR) / "tests/local_game/golden" / name;
    if (std::getenv("WW_UPDATE_GOLDEN")) WriteFile(golden, slot);
    EXPECT_EQ(slot, services::ReadWholeFile(golden).value_or("")) << "the committed slot is " << golden;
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
  ExpectCommittedSlot("night_victim_choice.xml");
}

// A second night saved by hand in the victim choice of the pair's second member: the day's words on
// two lines, a player shocked by day, two nights of funniest picks, a wrong and then a right partner
// guess, and a victim already confirmed by the first member. Byte for byte the committed slot, as the
// victim choice's above.
TEST_F(NightSave, TheSlotOfASecondNightIsTheCommittedOne) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  Play(R"(click StartTimerButton
tap ANA
type "orchard"
tap BELA
type "pie"
tap CILI
type "cider"
tap DANI
type "core"
tap EDIT
type "tree"
click timerSkipButton
click EqualVotesButton
click VoteSummaryOkButton
)" + Pick("DANI") +
       R"(hold showRoleButton 1.1
tap DANI
click nightGuessSubmitButton
click cultistsGuessResultButton
hold showRoleButton 1.1
tap ANA
click nightGuessSubmitButton
click cultistsGuessResultButton
)" + Pick("EDIT") +
       Pick("DANI") + R"(click NextDayStartsOkButton
click CultistsAttemptSummaryOkButton
expect GameplayManager.dayNum == 2
click StartTimerButton
tap ANA
type "seed"
tap BELA
type "crust"
tap CILI
type "press"
tap DANI
type "stalk"
tap EDIT
type "bark"
click timerSkipButton
tap EDIT
click killPlayerButton
click VoteSummaryOkButton
)" + Pick("BELA") +
       R"(hold showRoleButton 1.1
tap CILI
click nightGuessSubmitButton
tap DANI
click cultistsGuessResultButton
hold showRoleButton 1.1
tap BELA
click nightGuessSubmitButton
expect GameplayManager.cultistsGuesses[0] == 1
tap ANA
expect player:DANI.marked == true
expect player:EDIT.alive == false
click SaveGameButton
)");
  ExpectCommittedSlot("second_night.xml");
}

// What a player sees of the night's choice panels: which are shown, which buttons can be pressed,
// and what their captions say.
std::string NightChoiceOnScreen(const ui::Canvas& canvas) {
  std::string seen;
  for (const char* name : {"nightGuess", "nightGuessCultResponse", "saneFunnySwap", "nightGuessGuessButton",
                           "nightGuessSubmitButton", "nightGuessNoIdeaButton", "cultistsGuessResultButton",
                           "saneFunnySwapOkButton"}) {
    const auto& widget = canvas.Require<ui::Widget>(name);
    seen += std::string(name) + (widget.ActiveInHierarchy() ? " shown" : " hidden");
    if (const auto* button = dynamic_cast<const ui::Button*>(&widget); button && widget.ActiveInHierarchy()) {
      seen += button->interactable ? " enabled" : " disabled";
      seen += " \"" + canvas.Require<ui::Label>(std::string(name) + "Text").text + "\"";
    }
    seen += "\n";
  }
  return seen;
}

const std::string kPassTurn = "hold showRoleButton 1.1\nclick nightGuessNoIdeaButton\n";

struct OpenChoice {
  const char* name;
  int power;
  std::string turns;  // the night up to the save, from ANA's turn on
  std::string next;   // the choice going on after the load
};

void PrintTo(const OpenChoice& choice, std::ostream* os) { *os << choice.name; }

class NightChoiceSave : public NightTable, public ::testing::WithParamInterface<OpenChoice> {};

// A slot saved in any of the night's choices shows, after the load, exactly what the live game
// showed: one confirm button, the night player's side's, with its caption, and a choice that goes on.
TEST_P(NightChoiceSave, ShowsTheChoiceAsTheLiveGameDid) {
  StartGame(GetParam().power);
  StartNight();
  Play(GetParam().turns + "click SaveGameButton\n");
  const std::string live = NightChoiceOnScreen(*device->app.FindAs<ui::Canvas>(ui::Canvas::kObjectName));

  NewApp();
  Play("open Gameplay\nclick LoadGameButton\nclick LoadSaveButton\nwait 2\n");
  EXPECT_EQ(NightChoiceOnScreen(*device->app.FindAs<ui::Canvas>(ui::Canvas::kObjectName)), live);
  Play(GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(
    EachChoice, NightChoiceSave,
    ::testing::Values(
        OpenChoice{"SanePick", 0, "hold showRoleButton 1.1\ntap DANI\n",
                   "expect nightGuessGuessButtonText.text == OK\nclick nightGuessGuessButton\n"
                   "expect player:ANA.cultGuesses[0].playerName == DANI\n"},
        OpenChoice{"WildGuess", 0, kPassTurn + "hold showRoleButton 1.1\n",
                   "tap CILI\nexpect nightGuessSubmitButton.interactable == true\n"
                   "click nightGuessSubmitButton\nexpect player:BELA.partnerGuessed == true\n"},
        OpenChoice{"VictimChoice", 0,
                   kPassTurn + "hold showRoleButton 1.1\ntap CILI\nclick nightGuessSubmitButton\n",
                   "tap EDIT\nclick cultistsGuessResultButton\n"
                   "expect player:BELA.playerMarkedForKill.playerName == EDIT\n"},
        OpenChoice{"FunnySwap", 3, "hold showRoleButton 1.1\ntap EDIT\nclick nightGuessGuessButton\n",
                   "tap DANI\nexpect saneFunnySwapOkButton.interactable == true\n"
                   "click saneFunnySwapOkButton\n"
                   "expect player:ANA.funnySwappingPlayer.playerName == DANI\n"}),
    [](const auto& choice) { return std::string(choice.param.name); });

// The funniest picks of the first night are the only picks the players' records hold on the second
// day, so a game loaded then and won that day still names its funniest player.
TEST_F(NightSave, ASecondDayLoadedAndWonNamesTheFirstNightsFunniestPlayer) {
  StartGame();
  StartNight();
  Play(Pick("DANI") + Pass() + Pass() + Pick("ANA") + Pick("DANI") + R"(
click NextDayStartsOkButton
click CultistsAttemptSummaryOkButton
expect GameplayManager.dayNum == 2
expect dayStart.active == true
click SaveGameButton
)");
  NewApp();
  Play(R"(open Gameplay
click LoadGameButton
click LoadSaveButton
wait 2
expect dayStart.active == true
click StartTimerButton
tap ANA
type "orchard"
tap BELA
type "pie"
tap CILI
type "cider"
tap DANI
type "core"
tap EDIT
type "tree"
click timerSkipButton
tap BELA
tap CILI
click killPlayerButton
expect gameSummary.active == true
expect outcomeText.text == "The SANE team wins!\nFunniest player: DANI"
expect player:DANI.clown.active == true
)");
}

}  // namespace
}  // namespace ww::testing
