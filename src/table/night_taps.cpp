// Taps on tokens during the night: the funniest pick or partner guess, the funny-swap partner and
// the victim, each a choice of one token confirmed by its own button.
#include "table/spawn_player.h"

#include "platform/ui/widgets.h"
#include "rules/night.h"
#include "text/localization.h"

namespace ww::table {

using local_game::Player;

// How one choice shows its pick: the rules' kind of pick, the marker shown on the token, and the
// button that confirms it.
struct SpawnPlayer::SingleChoice {
  rules::Pick pick;
  ui::Image* Player::*marker;
  ui::Button& button;
};

namespace {

void Label(ui::Button& button, const std::string& text) {
  if (ui::Label* caption = ui::ChildLabel(button)) caption->text = text;
}

}  // namespace

// The night's open choice takes the tap; a tap that is not a pick of the guess or the swap stops there.
void SpawnPlayer::TapInNight(Player& token) {
  const rules::GameState& game = gameplayManager->state();
  if (game.nightGuessBool && !TapNightGuess(token)) return;
  if (game.funnySwap && !TapFunnySwap(token)) return;
  if (game.markForKill) TapNightKill(token);
}

bool SpawnPlayer::TapNightGuess(Player& token) {
  if (!MayPick(rules::Pick::Guess, token)) return false;
  // A SANE player marks the funniest player with a clown, a WILD player his partner with a handshake.
  const bool sane = gameplayManager->NightPlayer()->state().goodOrientation;
  ChooseOne(token, {rules::Pick::Guess, sane ? &Player::clown : &Player::handshake,
                    sane ? nightGuessGuessButton_ : nightGuessSubmitButton_});
  return true;
}

bool SpawnPlayer::TapFunnySwap(Player& token) {
  if (!MayPick(rules::Pick::Swap, token)) return false;
  ChooseOne(token, {rules::Pick::Swap, &Player::clown, saneFunnySwapOkButton_});
  return true;
}

void SpawnPlayer::TapNightKill(Player& token) {
  if (MayPick(rules::Pick::Victim, token))
    ChooseOne(token, {rules::Pick::Victim, &Player::select, cultistsGuessResultButton_});
}

bool SpawnPlayer::MayPick(rules::Pick pick, const Player& token) const {
  return rules::MayPick(gameplayManager->state(), pick, gameplayManager->IndexOf(&token));
}

void SpawnPlayer::Mark(Player& token, const SingleChoice& choice, bool marked) {
  rules::MarkPick(gameplayManager->state(), choice.pick, gameplayManager->IndexOf(&token), marked);
  if (ui::Image* shown = token.*choice.marker) shown->SetActive(marked);
}

void SpawnPlayer::ChooseOne(Player& token, const SingleChoice& choice) {
  if (token.state().*rules::HeldFlag(choice.pick)) {
    Mark(token, choice, false);
    choice.button.interactable = false;
    Label(choice.button, localization_ ? localization_->Text("pickPlayerString") : std::string());
    return;
  }
  if (lastPlayerSelected) Mark(*lastPlayerSelected, choice, false);
  Mark(token, choice, true);
  lastPlayerSelected = &token;
  choice.button.interactable = true;
  Label(choice.button, "OK");
}

void SpawnPlayer::ForgetLastPick() { lastPlayerSelected = nullptr; }

void SpawnPlayer::RememberPick(Player& token) { lastPlayerSelected = &token; }

}  // namespace ww::table
