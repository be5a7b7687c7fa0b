// Taps on tokens during the night: the funniest pick or partner guess, the funny-swap partner and
// the victim, each a choice of one token confirmed by its own button.
#include "table/spawn_player.h"

#include "platform/ui/widgets.h"
#include "text/localization.h"

namespace ww::table {

using local_game::Player;

// How one choice shows and holds its pick: the marker shown on the token, the flag that says the
// token is the pick, every flag the pick sets, and the button that confirms it.
struct SpawnPlayer::SingleChoice {
  ui::Image* Player::*marker;
  bool rules::PlayerState::*held;
  std::vector<bool rules::PlayerState::*> flags;
  ui::Button& button;
};

namespace {

using Flag = bool rules::PlayerState::*;

void Mark(Player& token, ui::Image* Player::*marker, const std::vector<Flag>& flags, bool marked) {
  for (Flag flag : flags) token.state().*flag = marked;
  if (ui::Image* shown = token.*marker) shown->SetActive(marked);
}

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

Player* SpawnPlayer::NightPlayer() const {
  const auto& order = gameplayManager->nightOrder;
  const int turn = gameplayManager->state().playerTurn;
  return turn >= 0 && turn < static_cast<int>(order.size()) ? order[static_cast<std::size_t>(turn)] : nullptr;
}

bool SpawnPlayer::TapNightGuess(Player& token) {
  const Player* current = NightPlayer();
  if (!current || &token == current) return false;
  // A SANE player marks the funniest player with a clown, a WILD player his partner with a handshake.
  const bool sane = current->state().goodOrientation;
  ChooseOne(token, {sane ? &Player::clown : &Player::handshake,
                    &rules::PlayerState::cultGuess,
                    {&rules::PlayerState::cultGuess},
                    sane ? nightGuessGuessButton_ : nightGuessSubmitButton_});
  return true;
}

bool SpawnPlayer::TapFunnySwap(Player& token) {
  if (&token == NightPlayer() || !token.state().alive) return false;
  ChooseOne(token, {&Player::clown,
                    &rules::PlayerState::funnySwap,
                    {&rules::PlayerState::funnySwap},
                    saneFunnySwapOkButton_});
  return true;
}

// The pick still open in this choice is the one with `marked3`; a victim that a partner confirmed
// earlier keeps his other flags, and must be as easy to mark as any other token.
void SpawnPlayer::TapNightKill(Player& token) {
  const Player* current = NightPlayer();
  if (!current || !token.state().alive) return;
  if (!gameplayManager->state().options.cultistsCanKillThemselves &&
      (&token == current || token.state().cultNumber == current->state().cultNumber))
    return;
  ChooseOne(token,
            {&Player::select,
             &rules::PlayerState::marked3,
             {&rules::PlayerState::markedForKill, &rules::PlayerState::marked2, &rules::PlayerState::marked3},
             cultistsGuessResultButton_});
}

void SpawnPlayer::ChooseOne(Player& token, const SingleChoice& choice) {
  if (token.state().*choice.held) {
    Mark(token, choice.marker, choice.flags, false);
    choice.button.interactable = false;
    Label(choice.button, localization_ ? localization_->Text("pickPlayerString") : std::string());
    return;
  }
  if (lastPlayerSelected) Mark(*lastPlayerSelected, choice.marker, choice.flags, false);
  Mark(token, choice.marker, choice.flags, true);
  lastPlayerSelected = &token;
  choice.button.interactable = true;
  Label(choice.button, "OK");
}

void SpawnPlayer::ForgetLastPick() { lastPlayerSelected = nullptr; }

void SpawnPlayer::RememberPick(Player& token) { lastPlayerSelected = &token; }

}  // namespace ww::table
