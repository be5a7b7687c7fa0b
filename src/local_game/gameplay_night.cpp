// The night turns: after the meeting, a SANE player picks the funniest player (and a swap partner
// under the funny-swap power), a WILD player guesses his partner or, once the pair is complete,
// chooses the night's victim.
#include "local_game/gameplay_screens.h"
#include "local_game/night_screens.h"
#include "local_game/seating_table.h"
#include "local_game/team_colours.h"
#include "rules/night.h"

namespace ww::local_game {
namespace {

const char* const kOk = "OK";

}  // namespace

Player* GameplayManager::NightPlayer() const { return PlayerAt(rules::NightPlayer(state_)); }

void GameplayManager::NightGuess() {
  if (!NightPlayer()) return;
  Player& player = *NightPlayer();
  NightScreens& n = *night_;
  n.nightGuess.SetActive(true);
  screens_->playerMeeting.SetActive(false);
  n.voteSummary.SetActive(false);
  n.nightGuessCultResponse.SetActive(false);
  n.nightGuessSubmitButton.interactable = false;
  n.nightGuessGuessButton.interactable = false;
  ShowNightConfirm(player);
  const rules::NightChoice choice = rules::OpenNightChoice(state_);
  ClearNightMarkers();
  ShowMarker(player.status, true);
  if (player.statusText) player.statusText->text = Text("youString");
  ShowCover(player, kWhiteCover);
  // The previous turn's pick belongs to another player's choice; it must not be unmarked by this one.
  if (seating_) seating_->ForgetLastPick();
  if (choice == rules::NightChoice::FunniestPick) {
    SaneNightGuess();
  } else {
    WildNightGuess(player, choice);
  }
  SaveData(true);
}

// The funniest pick (SANE) and the partner guess (WILD) each have their own confirm button, in the
// same place on the panel: only the night player's side's is shown.
void GameplayManager::ShowNightConfirm(const Player& player) {
  NightScreens& n = *night_;
  n.nightGuessSubmitButton.SetActive(!player.state().goodOrientation);
  n.nightGuessGuessButton.SetActive(player.state().goodOrientation);
  CaptionOf(n.nightGuessNoIdeaButton).text = Text("skipString");
}

void GameplayManager::ClearNightMarkers() {
  for (Player* token : nightOrder) {
    for (ui::Widget* marker :
         {static_cast<ui::Widget*>(token->select), static_cast<ui::Widget*>(token->cover),
          static_cast<ui::Widget*>(token->clown), token->status})
      ShowMarker(marker, false);
  }
}

void GameplayManager::SaneNightGuess() {
  NightScreens& n = *night_;
  n.currentPlayerTeamInfo1.text = n.currentPlayerTeamInfo3.text =
      Text("teamString") + ": <color=lime>SANE</color>";
  n.nightGuessText.text = Text("pickFunniestPlayerString");
  CaptionOf(n.nightGuessGuessButton).text = Text("pickPlayerString");
}

void GameplayManager::WildNightGuess(Player& player, rules::NightChoice choice) {
  NightScreens& n = *night_;
  const int team = player.state().cultNumber;
  n.currentPlayerTeamInfo1.text = n.currentPlayerTeamInfo2.text =
      Text("teamString") + ": <color=" + std::string(TeamTagColour(team)) + ">" + player.state().orientation +
      " WILD (" + Text(TeamColourString(team)) + ")</color>";
  if (choice != rules::NightChoice::PartnerGuess) {
    OpenVictimChoice(Text(choice == rules::NightChoice::NoKill ? "cantKillString" : "chooseWhoToKillString"));
  } else {
    n.nightGuessText.text = Text("guessPartnerString");
    CaptionOf(n.nightGuessSubmitButton).text = Text("pickPlayerString");
  }
  if (state_.dayNum < 2) return;
  for (rules::PlayerIndex guessed : player.state().partnerGuesses)
    ShowGuessResult(player, *PlayerAt(guessed));
}

// The guessed player's plate tells the guesser whether he is the partner.
void GameplayManager::ShowGuessResult(const Player& guesser, Player& guessed) {
  const bool partner = rules::IsPartnerOf(state_, IndexOf(&guessed), IndexOf(&guesser));
  ShowMarker(guessed.status, true);
  if (guessed.statusText)
    guessed.statusText->text = Text(partner ? "yourPartnerString" : "notYourPartnerString");
  if (partner && !state_.options.cultistsCanKillThemselves) ShowCover(guessed, blue);
}

// The response panel takes the night panel's place: a message to acknowledge, or the victim choice.
void GameplayManager::ShowCultResponse(const std::string& text, bool choosingVictim) {
  NightScreens& n = *night_;
  n.nightGuess.SetActive(false);
  n.nightGuessCultResponse.SetActive(true);
  n.nightGuessCultResponseText.text = text;
  n.cultistsGuessResultButton.interactable = !choosingVictim;
  CaptionOf(n.cultistsGuessResultButton).text = choosingVictim ? Text("pickPlayerString") : kOk;
}

void GameplayManager::OpenVictimChoice(const std::string& text) {
  ShowCultResponse(text, state_.markForKill);
  CoverTheDead();
  if (seating_) seating_->ForgetLastPick();
}

void GameplayManager::CoverTheDead() {
  for (Player* token : nightOrder) {
    if (!token->state().alive) ShowCover(*token, blue);
  }
}

void GameplayManager::NightGuessSubmitButton() {
  night_->cultistsGuessResultButton.interactable = false;
  for (Player* token : nightOrder) ShowMarker(token->handshake, false);
  if (Player* player = NightPlayer(); player && player->state().goodOrientation) {
    SubmitFunniestPick();
  } else if (player) {
    SubmitPartnerGuess(*player);
  }
  SaveData(true);
}

void GameplayManager::SubmitFunniestPick() {
  if (rules::SubmitFunniestPick(state_)) {
    OpenFunnySwap();
  } else {
    PlayerMeeting();
  }
}

void GameplayManager::OpenFunnySwap() {
  NightScreens& n = *night_;
  n.saneFunnySwap.SetActive(true);
  n.nightGuess.SetActive(false);
  for (Player* token : nightOrder) ShowMarker(token->clown, false);
  n.saneFunnySwapOkButton.interactable = false;
  CaptionOf(n.saneFunnySwapOkButton).text = Text("pickPlayerString");
  if (seating_) seating_->ForgetLastPick();
}

void GameplayManager::SubmitPartnerGuess(Player& player) {
  const rules::PartnerGuess guess = rules::SubmitPartnerGuess(state_);
  if (guess.guessed == rules::kNobody) return;
  if (!guess.right) {
    ShowCultResponse(Text("guessedPartnerWrongString"), false);
  } else {
    OpenVictimChoice(Text("guessedPartnerRightString") + "\n" +
                     Text(state_.cantKill ? "cantKillString" : "nowChooseWhoToKillString"));
    ShowCover(player, kWhiteCover);
    if (state_.options.cultistsCanKillThemselves) ShowMarker(player.cover, false);
  }
  ShowGuessResult(player, *PlayerAt(guess.guessed));
}

void GameplayManager::PickFunnySwapPlayer() {
  rules::PickFunnySwapPartner(state_);
  night_->saneFunnySwap.SetActive(false);
  PlayerMeeting();
}

void GameplayManager::NightGuessNoIdeaButton() {
  rules::PassNightTurn(state_);
  PlayerMeeting();
  SaveData(true);
}

// Confirms the marked victim, or passes the turn after a wrong guess or a message.
void GameplayManager::NightGuessCultResponseButton() {
  rules::ConfirmVictim(state_);
  PlayerMeeting();
  SaveData(true);
}

}  // namespace ww::local_game
