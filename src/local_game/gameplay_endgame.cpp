// The endgame: the wins, the sudden death with its handshakes and panics, and the game summary.
#include <algorithm>

#include "local_game/endgame_screen.h"
#include "local_game/gameplay_screens.h"
#include "local_game/seating_table.h"
#include "local_game/team_colours.h"
#include "platform/core/app.h"
#include "rules/sudden_death.h"
#include "rules/wins.h"

namespace ww::local_game {
namespace {

// Opaque, unlike the controller's own green field, whose alpha is 153/255 = 0.6.
const ui::Color kSaneTeam{0, 1, 0, 1};

// Null is skipped, so callers can pass a token's parts without testing each one first.
void Show(ui::Widget* widget, bool shown) {
  if (widget) widget->SetActive(shown);
}

}  // namespace

// The members are references bound here, so the canvas and its widgets must outlive this struct.
GameplayManager::EndgameScreen::EndgameScreen(ui::Canvas& c)
    : suddenDeath(c.Require<ui::Widget>("suddenDeath")),
      suddenDeathText(c.Require<ui::Label>("suddenDeathText")),
      handshakeButtonUI(c.Require<ui::Button>("handshakeButtonUI")),
      panicButtonUI(c.Require<ui::Button>("panicButtonUI")),
      magnifyHandshakeButtonUI(c.Require<ui::Button>("magnifyHandshakeButtonUI")),
      magnifyPanicButtonUI(c.Require<ui::Button>("magnifyPanicButtonUI")),
      magnifyDayVoteButtons(c.Require<ui::Widget>("magnifyDayVoteButtons")),
      magnifySuddenDeathButtons(c.Require<ui::Widget>("magnifySuddenDeathButtons")),
      gameSummary(c.Require<ui::Widget>("gameSummary")),
      outcomeText(c.Require<ui::Label>("outcomeText")),
      voting(c.Require<ui::Widget>("voting")),
      voteSummary(c.Require<ui::Widget>("voteSummary")),
      cultistsGuessSummary(c.Require<ui::Widget>("cultistsGuessSummary")),
      nightGuessCultResponse(c.Require<ui::Widget>("nightGuessCultResponse")),
      playerMeeting(c.Require<ui::Widget>("playerMeeting")),
      nightGuess(c.Require<ui::Widget>("nightGuess")) {
  // The armed action relabels both pairs of buttons: a button without a caption fails the build.
  for (ui::Button* button :
       {&handshakeButtonUI, &panicButtonUI, &magnifyHandshakeButtonUI, &magnifyPanicButtonUI}) {
    // The returned label is dropped; the call is made for its throw, so that LabelActionButtons
    // can later use all four captions unchecked.
    CaptionOf(*button);
  }
}

// The normal and the magnified button of each pair run the same method. The handlers are appended,
// so a second call would make every press act twice.
void GameplayManager::BindEndgameHandlers() {
  EndgameScreen& e = *endgame_;
  for (ui::Button* button : {&e.handshakeButtonUI, &e.magnifyHandshakeButtonUI}) {
    button->onClick.push_back([this] { Handshake(); });
  }
  for (ui::Button* button : {&e.panicButtonUI, &e.magnifyPanicButtonUI}) {
    button->onClick.push_back([this] { Panic(); });
  }
}

// Undecided leaves the game as it is, so a caller may ask without knowing whether the game is
// over.
void GameplayManager::LastPlayerSideWins() {
  const auto [result, member] = rules::LastPlayerSide(state_);
  if (result != rules::Result::Undecided) EndGameWith(result, member);
}

// ShowOutcome reads the result and the winning member from state_, not from these arguments, so
// the rules must end the game first.
void GameplayManager::EndGameWith(rules::Result result, rules::PlayerIndex member) {
  rules::EndGame(state_, result, member, app().random());
  ShowOutcome();
}

// The summary of the ended game: its outcome, and the winner marker on every winner.
void GameplayManager::ShowOutcome() {
  std::string& outcome = endgame_->outcomeText.text;
  switch (state_.result) {
    case rules::Result::TeamWins:
      // The winning team is named by the orientation of one of its members, so winningMember has
      // to be a valid player for this result.
      outcome = Text("wildTeamWonString1") + state_.at(state_.winningMember).orientation +
                Text("wildTeamWonString2");
      break;
    case rules::Result::EveryoneLoses:
      outcome = Text("everyoneLosesString");
      break;
    default:
      // Every result other than a team's win or a loss for everyone ends up with this text.
      outcome = Text("sanesWonString");
  }
  // The markers are set through PlayerAt without a null test, so Winners may name seated players
  // only.
  for (rules::PlayerIndex winner : rules::Winners(state_)) PlayerAt(winner)->SetWinner();
  // This comes last because GameEnd appends the funniest player's line to the text written above.
  // The flag is also true when everyone loses.
  GameEnd(state_.result != rules::Result::TeamWins);
}

// Hides all six panels without asking which one is open, so the sudden death and the summary can
// follow any of them.
void GameplayManager::HidePhasePanels() {
  EndgameScreen& e = *endgame_;
  for (ui::Widget* panel : {&e.voting, &e.voteSummary, &e.cultistsGuessSummary, &e.nightGuessCultResponse,
                            &e.playerMeeting, &e.nightGuess}) {
    panel->SetActive(false);
  }
}

void GameplayManager::BeginSuddenDeath(bool afterShock) {
  ShowSuddenDeath(afterShock, rules::BeginSuddenDeath(state_, app().random()));
}

// Takes an outcome that the rules have already produced and moves nothing in the rules itself; it
// only brings the screen in line with state_.
void GameplayManager::ShowSuddenDeath(bool afterShock, const rules::Outcome& begun) {
  EndgameScreen& e = *endgame_;
  HidePhasePanels();
  e.suddenDeath.SetActive(true);
  // The magnified view has one set of buttons for the vote and one for the sudden death; they are
  // swapped together so that both never show at once.
  e.magnifyDayVoteButtons.SetActive(false);
  e.magnifySuddenDeathButtons.SetActive(true);
  for (Player* player : nightOrder) {
    Show(player->headerText, false);
    // Without a shock only the header is hidden, and the token's interactability and cover stay as
    // they were.
    if (!afterShock) continue;
    player->token().interactable = true;
    if (!player->state().alive && player->cover) {
      player->cover->SetActive(true);
      player->cover->color = blue;
    }
  }
  for (const std::string& line : begun.log) Log(line);
  // The beginning may already have ended the game. This has to follow the panel changes above,
  // since GameEnd hides the sudden death panel again.
  if (state_.phase == rules::Phase::Summary) ShowOutcome();
}

// Only one action is armed in the captions at a time: each button sets its own clicked text and
// puts the other's plain text back, so a player can still change his mind.
void GameplayManager::Handshake() {
  rules::ArmHandshake(state_);
  LabelActionButtons(Text("handshakeButtonClickedString"), Text("panicButtonString"));
}

void GameplayManager::Panic() {
  rules::ArmPanic(state_);
  LabelActionButtons(Text("handshakeButtonString"), Text("panicButtonClickedString"));
  // Takes down the markers on the tokens only; the rules' side of the change is left to ArmPanic.
  HideHandshakeMarkers();
}

void GameplayManager::LabelActionButtons(const std::string& handshakeCaption,
                                         const std::string& panicCaption) {
  EndgameScreen& e = *endgame_;
  CaptionOf(e.handshakeButtonUI).text = CaptionOf(e.magnifyHandshakeButtonUI).text = handshakeCaption;
  CaptionOf(e.panicButtonUI).text = CaptionOf(e.magnifyPanicButtonUI).text = panicCaption;
}

// The offers live in the state and the markers on the tokens, so both are cleared here together.
void GameplayManager::WithdrawHandshakeOffers() {
  rules::WithdrawHandshakeOffers(state_);
  HideHandshakeMarkers();
}

void GameplayManager::HideHandshakeMarkers() {
  for (Player* player : nightOrder) Show(player->handshake, false);
}

// Taps on a dead player, or outside the sudden death, do nothing.
void GameplayManager::ToggleHandshake(Player& player) {
  if (!player.state().alive || !state_.suddenDeathBool()) return;
  const rules::Outcome decided = rules::ToggleHandshake(state_, IndexOf(&player), app().random());
  // The marker follows the state after the rules have run instead of being flipped, so the two
  // cannot drift apart.
  Show(player.handshake, player.state().suddenDeath);
  if (decided.result != rules::Result::Undecided) DetermineWinner(decided, false);
}

void GameplayManager::PlayerPanics(Player& player) {
  if (!player.state().alive || !state_.suddenDeathBool()) return;
  const rules::Outcome decided = rules::Panic(state_, IndexOf(&player), app().random());
  Show(player.handshake, false);
  Show(player.select, false);
  if (player.cover) {
    player.cover->SetActive(true);
    player.cover->color = blue;
  }
  // The game continues after this panic, so the panel names the player who made the mistake.
  if (decided.result == rules::Result::GoesOn) {
    endgame_->suddenDeathText.text = player.state().playerName + Text("panickingMistakeString");
  }
  // Unlike a handshake offer, a panic is passed on even when the game goes on, so its log lines
  // are always written.
  DetermineWinner(decided, true);
}

void GameplayManager::DetermineWinner(const rules::Outcome& decided, bool afterPanic) {
  for (const std::string& line : decided.log) Log(line);
  // The phase decides here, not the outcome's result: the summary opens only once the state has
  // reached it.
  if (state_.phase == rules::Phase::Summary) ShowOutcome();
  StartSuddenDeathSequence(afterPanic);
}

void GameplayManager::GameEnd(bool /*good*/) {
  EndgameScreen& e = *endgame_;
  e.suddenDeath.SetActive(false);
  HidePhasePanels();
  e.gameSummary.SetActive(true);
  // The magnified row would cover the summary.
  if (magnifiedBool) Magnifier();
  for (Player* player : nightOrder) ShowRoleAtSummary(*player);
  AddFunniestLine();
}

// Clears the marks of play from the token and reveals its side. Parts the token lacks are skipped.
void GameplayManager::ShowRoleAtSummary(Player& player) {
  Show(player.select, false);
  Show(player.cover, false);
  Show(player.handshake, false);
  if (player.teamColor) {
    player.teamColor->SetActive(true);
    player.teamColor->color =
        player.state().goodOrientation ? kSaneTeam : TeamWordColour(player.state().cultNumber);
  }
  Show(player.headerText, true);
  Show(player.finalStats, true);
  if (player.roleText)
    player.roleText->text = player.state().goodOrientation ? "SANE" : player.state().orientation + " WILD";
}

// Needs the outcome text to be written already, as it adds a line to it. With no funniest player
// PlayerAt gives null and the text stays as it is.
void GameplayManager::AddFunniestLine() {
  Player* funniest = PlayerAt(state_.funniestPlayer);
  if (!funniest) return;
  endgame_->outcomeText.text += "\n" + Text("funniestPlayerString1") + funniest->state().playerName;
  Show(funniest->clown, true);
}

// The ward's characters act these out; until they exist the phase goes on at once.
void GameplayManager::StartDayLynchSequence() {}
void GameplayManager::StartNightKillSequence() {}
void GameplayManager::StartSuddenDeathSequence(bool /*panic*/) {}

}  // namespace ww::local_game
