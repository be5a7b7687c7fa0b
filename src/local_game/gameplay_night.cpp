// The night turns: after the meeting, a SANE player picks the funniest player (and a swap partner
// under the funny-swap power), a WILD player guesses his partner or, once the pair is complete,
// chooses the night's victim.
#include "local_game/gameplay_screens.h"
#include "local_game/night_screens.h"
#include "local_game/seating_table.h"
#include "local_game/team_colours.h"
#include "rules/recognition.h"

namespace ww::local_game {
namespace {

const char* const kOk = "OK";

bool IsPartnerOf(const Player& guessed, const Player& guesser) {
  return !guessed.state().goodOrientation && guessed.state().orientation == guesser.state().orientation;
}

}  // namespace

Player* GameplayManager::NightPlayer() const {
  if (state_.playerTurn < 0 || state_.playerTurn >= static_cast<int>(nightOrder.size())) return nullptr;
  return nightOrder[static_cast<std::size_t>(state_.playerTurn)];
}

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
  state_.nightGuessBool = true;
  ClearNightMarkers();
  ShowMarker(player.status, true);
  if (player.statusText) player.statusText->text = Text("youString");
  ShowCover(player, kWhiteCover);
  // The previous turn's pick belongs to another player's choice; it must not be unmarked by this one.
  if (seating_) seating_->ForgetLastPick();
  if (player.state().goodOrientation) {
    SaneNightGuess();
  } else {
    WildNightGuess(player);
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
    token->state().cultGuess = false;
  }
}

void GameplayManager::SaneNightGuess() {
  NightScreens& n = *night_;
  n.currentPlayerTeamInfo1.text = n.currentPlayerTeamInfo3.text =
      Text("teamString") + ": <color=lime>SANE</color>";
  n.nightGuessText.text = Text("pickFunniestPlayerString");
  CaptionOf(n.nightGuessGuessButton).text = Text("pickPlayerString");
}

void GameplayManager::WildNightGuess(Player& player) {
  NightScreens& n = *night_;
  const int team = player.state().cultNumber;
  n.currentPlayerTeamInfo1.text = n.currentPlayerTeamInfo2.text =
      Text("teamString") + ": <color=" + std::string(TeamTagColour(team)) + ">" + player.state().orientation +
      " WILD (" + Text(TeamColourString(team)) + ")</color>";
  if (player.state().partnerGuessed) {
    state_.nightGuessBool = false;
    OpenVictimChoice(Text(state_.cantKill ? "cantKillString" : "chooseWhoToKillString"));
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
  const bool partner = IsPartnerOf(guessed, guesser);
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
  state_.markForKill = !state_.cantKill;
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
    SubmitFunniestPick(*player);
  } else if (player) {
    SubmitPartnerGuess(*player);
  }
  state_.nightGuessBool = false;
  SaveData(true);
}

void GameplayManager::SubmitFunniestPick(Player& player) {
  int wild = 0;
  for (Player* token : nightOrder) {
    if (!token->state().cultGuess) continue;
    ++token->state().timesGuessed;
    player.state().cultGuesses.push_back(IndexOf(token));
    if (!token->state().goodOrientation) ++wild;
  }
  player.state().cultsGuessed.push_back(wild);
  if (state_.options.power() == rules::FunniestPower::FunnySwap) {
    OpenFunnySwap();
    return;
  }
  ++state_.playerTurn;
  PlayerMeeting();
}

void GameplayManager::OpenFunnySwap() {
  NightScreens& n = *night_;
  n.saneFunnySwap.SetActive(true);
  state_.funnySwap = true;
  state_.nightGuessBool = false;
  n.nightGuess.SetActive(false);
  for (Player* token : nightOrder) {
    ShowMarker(token->clown, false);
    token->state().funnySwap = false;
  }
  n.saneFunnySwapOkButton.interactable = false;
  CaptionOf(n.saneFunnySwapOkButton).text = Text("pickPlayerString");
  if (seating_) seating_->ForgetLastPick();
}

void GameplayManager::SubmitPartnerGuess(Player& player) {
  Player* guessed = nullptr;
  for (Player* token : nightOrder) {
    if (token->state().cultGuess) guessed = token;
  }
  if (!guessed) return;
  if (!IsPartnerOf(*guessed, player)) {
    state_.correctGuess = false;
    ShowCultResponse(Text("guessedPartnerWrongString"), false);
  } else {
    if (state_.dayNum == 1) player.state().partnerGuessedInFirstRound = true;
    const auto team = static_cast<std::size_t>(player.state().cultNumber - 1);
    if (team < state_.cultistsGuesses.size())
      state_.cultistsGuesses[team] = rules::RecognitionAfterRightGuess(guessed->state());
    state_.correctGuess = true;
    player.state().partnerGuessed = true;
    OpenVictimChoice(Text("guessedPartnerRightString") + "\n" +
                     Text(state_.cantKill ? "cantKillString" : "nowChooseWhoToKillString"));
    ShowCover(player, kWhiteCover);
    if (state_.options.cultistsCanKillThemselves) ShowMarker(player.cover, false);
  }
  player.state().partnerGuesses.push_back(IndexOf(guessed));
  ShowGuessResult(player, *guessed);
}

void GameplayManager::PickFunnySwapPlayer() {
  if (Player* player = NightPlayer()) {
    Player* swapPartner = nullptr;
    for (Player* token : nightOrder) {
      if (token->state().funnySwap) swapPartner = token;
    }
    player->state().funnySwappingPlayer = IndexOf(swapPartner);
  }
  night_->saneFunnySwap.SetActive(false);
  state_.funnySwap = false;
  ++state_.playerTurn;
  PlayerMeeting();
}

void GameplayManager::NightGuessNoIdeaButton() {
  ++state_.playerTurn;
  PlayerMeeting();
  state_.nightGuessBool = false;
  SaveData(true);
}

// Confirms the marked victim, or passes the turn after a wrong guess or a message.
void GameplayManager::NightGuessCultResponseButton() {
  Player* player = NightPlayer();
  for (Player* token : nightOrder) {
    if (state_.cantKill || !player || !token->state().markedForKill || !token->state().marked2 ||
        !token->state().marked3)
      continue;
    player->state().playerMarkedForKill = IndexOf(token);
    token->state().marked = true;
    token->state().markedByCultNum = player->state().cultNumber;
    token->state().marked3 = false;
  }
  ++state_.playerTurn;
  PlayerMeeting();
  SaveData(true);
}

}  // namespace ww::local_game
