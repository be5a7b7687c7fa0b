// The night turns: after the meeting, a SANE player picks the funniest player (and a swap partner
// under the funny-swap power), a WILD player guesses his partner or, once the pair is complete,
// chooses the night's victim.
#include "local_game/gameplay_screens.h"
#include "local_game/night_rules.h"
#include "local_game/night_screens.h"
#include "local_game/rules.h"
#include "local_game/seating_table.h"

namespace ww::local_game {
namespace {

const char* const kOk = "OK";

bool IsPartnerOf(const Player& guessed, const Player& guesser) {
  return !guessed.goodOrientation && guessed.orientation == guesser.orientation;
}

}  // namespace

Player* GameplayManager::NightPlayer() const {
  if (playerTurn < 0 || playerTurn >= static_cast<int>(nightOrder.size())) return nullptr;
  return nightOrder[static_cast<std::size_t>(playerTurn)];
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
  killPlayers = false;
  nightGuessBool = true;
  ClearNightMarkers();
  ShowMarker(player.status, true);
  if (player.statusText) player.statusText->text = Text("youString");
  ShowCover(player, kWhiteCover);
  // The previous turn's pick belongs to another player's choice; it must not be unmarked by this one.
  if (seating_) seating_->ForgetLastPick();
  if (player.goodOrientation) {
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
  n.nightGuessSubmitButton.SetActive(!player.goodOrientation);
  n.nightGuessGuessButton.SetActive(player.goodOrientation);
  CaptionOf(n.nightGuessNoIdeaButton).text = Text("skipString");
}

void GameplayManager::ClearNightMarkers() {
  for (Player* token : nightOrder) {
    for (ui::Widget* marker :
         {static_cast<ui::Widget*>(token->select), static_cast<ui::Widget*>(token->cover),
          static_cast<ui::Widget*>(token->clown), token->status})
      ShowMarker(marker, false);
    token->cultGuess = false;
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
  const int team = player.cultNumber;
  n.currentPlayerTeamInfo1.text = n.currentPlayerTeamInfo2.text =
      Text("teamString") + ": <color=" + std::string(TeamTagColour(team)) + ">" + player.orientation +
      " WILD (" + Text(TeamColourString(team)) + ")</color>";
  if (player.partnerGuessed) {
    nightGuessBool = false;
    OpenVictimChoice(Text(cantKill ? "cantKillString" : "chooseWhoToKillString"));
  } else {
    n.nightGuessText.text = Text("guessPartnerString");
    CaptionOf(n.nightGuessSubmitButton).text = Text("pickPlayerString");
  }
  if (dayNum < 2) return;
  for (Player* guessed : player.partnerGuesses) ShowGuessResult(player, *guessed);
}

// The guessed player's plate tells the guesser whether he is the partner.
void GameplayManager::ShowGuessResult(const Player& guesser, Player& guessed) {
  const bool partner = IsPartnerOf(guessed, guesser);
  ShowMarker(guessed.status, true);
  if (guessed.statusText)
    guessed.statusText->text = Text(partner ? "yourPartnerString" : "notYourPartnerString");
  if (partner && !cultistsCanKillThemselves) ShowCover(guessed, blue);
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
  markForKill = !cantKill;
  ShowCultResponse(text, markForKill);
  CoverTheDead();
  if (seating_) seating_->ForgetLastPick();
}

void GameplayManager::CoverTheDead() {
  for (Player* token : nightOrder) {
    if (!token->alive) ShowCover(*token, blue);
  }
}

void GameplayManager::NightGuessSubmitButton() {
  night_->cultistsGuessResultButton.interactable = false;
  for (Player* token : nightOrder) ShowMarker(token->handshake, false);
  if (Player* player = NightPlayer(); player && player->goodOrientation) {
    SubmitFunniestPick(*player);
  } else if (player) {
    SubmitPartnerGuess(*player);
  }
  nightGuessBool = false;
  SaveData(true);
}

void GameplayManager::SubmitFunniestPick(Player& player) {
  int wild = 0;
  for (Player* token : nightOrder) {
    if (!token->cultGuess) continue;
    ++token->timesGuessed;
    player.cultGuesses.push_back(token);
    if (!token->goodOrientation) ++wild;
  }
  player.cultsGuessed.push_back(wild);
  if (static_cast<FunniestPower>(funniestPlayerPower) == FunniestPower::FunnySwap) {
    OpenFunnySwap();
    return;
  }
  ++playerTurn;
  PlayerMeeting();
}

void GameplayManager::OpenFunnySwap() {
  NightScreens& n = *night_;
  n.saneFunnySwap.SetActive(true);
  funnySwap = true;
  nightGuessBool = false;
  n.nightGuess.SetActive(false);
  for (Player* token : nightOrder) {
    ShowMarker(token->clown, false);
    token->funnySwap = false;
  }
  n.saneFunnySwapOkButton.interactable = false;
  CaptionOf(n.saneFunnySwapOkButton).text = Text("pickPlayerString");
  if (seating_) seating_->ForgetLastPick();
}

void GameplayManager::SubmitPartnerGuess(Player& player) {
  Player* guessed = nullptr;
  for (Player* token : nightOrder) {
    if (token->cultGuess) guessed = token;
  }
  if (!guessed) return;
  if (!IsPartnerOf(*guessed, player)) {
    correctGuess = false;
    ShowCultResponse(Text("guessedPartnerWrongString"), false);
  } else {
    if (dayNum == 1) player.partnerGuessedInFirstRound = true;
    const auto team = static_cast<std::size_t>(player.cultNumber - 1);
    if (team < cultistsGuesses.size()) cultistsGuesses[team] = RecognitionAfterRightGuess(*guessed);
    correctGuess = true;
    player.partnerGuessed = true;
    OpenVictimChoice(Text("guessedPartnerRightString") + "\n" +
                     Text(cantKill ? "cantKillString" : "nowChooseWhoToKillString"));
    ShowCover(player, kWhiteCover);
    if (cultistsCanKillThemselves) ShowMarker(player.cover, false);
  }
  player.partnerGuesses.push_back(guessed);
  ShowGuessResult(player, *guessed);
}

void GameplayManager::PickFunnySwapPlayer() {
  if (Player* player = NightPlayer()) {
    Player* swapPartner = nullptr;
    for (Player* token : nightOrder) {
      if (token->funnySwap) swapPartner = token;
    }
    player->funnySwappingPlayer = swapPartner;
  }
  night_->saneFunnySwap.SetActive(false);
  funnySwap = false;
  ++playerTurn;
  PlayerMeeting();
}

void GameplayManager::NightGuessNoIdeaButton() {
  ++playerTurn;
  PlayerMeeting();
  nightGuessBool = false;
  SaveData(true);
}

// Confirms the marked victim, or passes the turn after a wrong guess or a message.
void GameplayManager::NightGuessCultResponseButton() {
  Player* player = NightPlayer();
  for (Player* token : nightOrder) {
    if (cantKill || !player || !token->markedForKill || !token->marked2 || !token->marked3) continue;
    player->playerMarkedForKill = token;
    token->marked = true;
    token->markedByCultNum = player->cultNumber;
    token->marked3 = false;
  }
  ++playerTurn;
  PlayerMeeting();
  SaveData(true);
}

}  // namespace ww::local_game
