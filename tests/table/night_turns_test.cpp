// Nights at a table of five, played through the taps and buttons of the Gameplay scene: partner
// guesses and their recognition values, the victims, the night report, the funniest-player powers
// and the morning. BELA and CILI are the WILD pair of LIME; the night order is ANA, BELA, CILI,
// DANI, EDIT. Each test starts the night the way the day's vote summary does.
#include "table/night_table.h"

namespace ww::testing {
namespace {

using local_game::GameplayManager;
using local_game::Player;

using NightAtTheTable = NightTable;

// Plays whole nights as scripts of taps and clicks and checks the state and texts they leave.
// StartGame seats the five and deals the roles, StartNight opens the first turn, and the script
// then plays the turns strictly in night order, because each helper string acts for whoever's turn
// it is. After the fifth turn the outcome is already settled; NextDayStartsOkButton shows the
// night report and CultistsAttemptSummaryOkButton leads on to the day or the end of the game.
// Tests that need a second night call StartNight again, which skips that day's vote.
TEST_F(NightAtTheTable, BothPartnersRightShockTheSameVictim) {
  StartGame(0);
  StartNight();
  // Each right partner guess adds 0.5 to cultistsGuesses[0]: BELA's tap on CILI brings it to 0.5
  // and CILI's tap on BELA to 1, the value of a complete pair. A victim is confirmed in a separate
  // step after the guess, and the marks it leaves are cleared again by the time nextDayStarts
  // opens.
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
  // The five turns are ANA passing, BELA finding CILI and choosing DANI, CILI finding BELA and
  // choosing EDIT, then DANI and EDIT passing.
  Play(Pass() + PairFindsItself("DANI", "EDIT") + Pass() + Pass() + "click NextDayStartsOkButton\n");
  // The victim is drawn at random, so the test cannot name one; unequal alive flags mean that
  // exactly one of the two died.
  EXPECT_NE(Seated("DANI").state().alive, Seated("EDIT").state().alive);
  // The list of the killed must agree with the flags: one entry, although two victims were chosen.
  EXPECT_EQ(Manager().state().playersKilledByCultists.size(), 1u);
}

TEST_F(NightAtTheTable, AHalfRecognisedTeamKillsNobodyAndIsOutAfterTheSecondNight) {
  StartGame(0);
  StartNight();
  // BELA is right and CILI, who taps DANI, is wrong, so the sum stays at 0.5 and EDIT, BELA's
  // victim, lives. After a wrong guess the result button is usable at once, since there is no
  // victim to choose.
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
  // Only the turn, the phase, the panels and the funniest counts are reset here; what the pair
  // learned on the first night carries over into this one.
  StartNight();
  // BELA already knows CILI and goes straight to the victim, while CILI finds DANI ruled out by
  // the earlier guess and passes. The pair is still incomplete after its second night, so EDIT is
  // spared and both partners die instead. The names are looked for one at a time, so the check
  // does not depend on their order in the text.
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
  // StartGame puts the option line before the seating and adds the line breaks around it, so none
  // is needed here.
  StartGame(0, "toggle cultistsCanKillThemselvesToggle off");
  StartNight();
  // A tap on another token moves the choice, a second tap on the same token takes it back, and a
  // tap on a barred token changes nothing. ANA's own token is barred to her; DANI then EDIT leaves
  // only EDIT chosen. BELA's taps on CILI and BELA are ignored with the toggle off, and ANA then
  // DANI leaves DANI as the victim. The script stops after BELA's turn, as the rest of the night
  // adds nothing to these rules.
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
  // ANA and DANI both pick EDIT, which makes EDIT the funniest player, and both partners choose
  // EDIT as the victim. The power cancels that shock and funniestPlayerPowerUsed goes to 1.
  Play(Pick("EDIT") + PairFindsItself("EDIT", "EDIT") + Pick("EDIT") + Pass() + R"(
expect GameplayManager.funniestPlayer.playerName == EDIT
expect player:EDIT.extraIQ == true
click NextDayStartsOkButton
expect cultistsGuessResultText.text == "The partners recognised each other.\nThanks to the extra IQ, the funniest player survived the shock!"
click CultistsAttemptSummaryOkButton
expect player:EDIT.alive == true
expect player:EDIT.shocked.active == false
expect player:EDIT.funniestPlayerPowerUsed == 1
)");
  // The picks of the first night are zeroed here, so EDIT has to be picked afresh below.
  StartNight();
  // The pair is complete, so each partner's turn is only a victim and PairFindsItself would not
  // fit. EDIT is picked and chosen as the victim again, but the power is spent and the shock now
  // kills.
  Play(Pick("EDIT") + R"(hold showRoleButton 1.1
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

TEST_F(NightAtTheTable, NightChanceSparesTheFunniestPlayerForTheOtherVictim) {
  StartGame(1);
  StartNight();
  // With power 0 two different victims leave the loss to chance. Here ANA's single pick makes EDIT
  // the funniest player, so of the victims EDIT and DANI the shock must fall on DANI, and the test
  // can name the dead.
  Play(Pick("EDIT") + PairFindsItself("EDIT", "DANI") + Pass() + Pass() + R"(
expect GameplayManager.funniestPlayer.playerName == EDIT
expect player:EDIT.alive == true
expect player:EDIT.funniestPlayerPowerUsed == 1
expect player:DANI.alive == false
click NextDayStartsOkButton
expect cultistsGuessResultText.text == "The partners recognised each other.\nDANI got the shock in the night."
)");
}

TEST_F(NightAtTheTable, FunnySwapSendsTheShockToTheSwapPartner) {
  StartGame(3);
  StartNight();
  // Under this power a pick opens a second choice, where ANA again cannot take her own token. EDIT
  // gets two picks, from ANA and DANI, against one for ANA. DANI is named as swap partner by ANA
  // and EDIT, and ANA by DANI. Both partners aim at EDIT, yet DANI dies.
  Play(Pick("EDIT") + R"(expect saneFunnySwap.active == true
expect nightGuess.active == false
expect currentPlayerTeamInfo3.text == "Team: <color=lime>SANE</color>"
expect saneFunnySwapOkButton.interactable == false
tap ANA
expect saneFunnySwapOkButton.interactable == false
tap DANI
click saneFunnySwapOkButton
expect player:ANA.funnySwappingPlayer.playerName == DANI
)" + PairFindsItself("EDIT", "EDIT") +
       PickAndSwap("EDIT", "ANA") + PickAndSwap("ANA", "DANI") +
       R"(expect nextDayStarts.active == true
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
  Seated("ANA").state().alive = false;
  Seated("DANI").state().alive = false;
  // StartNight leaves the alive flags alone, so the night begins with BELA, CILI and EDIT living:
  // two WILD against one SANE.
  StartNight();
  // The script still plays five turns, those of the dead ANA and DANI included. BELA is right and
  // CILI passes, so the pair stands at 0.5 and EDIT survives this night for that reason; cantKill
  // is checked once the summary has closed.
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
  // Recognition goes on without shocks: CILI's right guess still lifts the sum from 0.5 to 1. BELA
  // can confirm with no victim marked, and EDIT lives although the pair is now complete, so the
  // report has no line about a shock.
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
