// The accusation and the sudden-death hold on a magnified word button.
#include "table/players_magnified_button.h"

namespace ww::table {

// Turns presses on one player's word button into game actions. A click accuses him in the phases
// that allow it. In sudden death a press starts a clock that Update advances: a short tap offers a
// handshake, a longer hold let go in time withdraws the offers, and one held past kPanicSeconds
// panics. Outside sudden death the clock stays at zero, so a release does nothing. The handlers
// capture this, so the object must live as long as its button can fire.
PlayersMagnifiedButton::PlayersMagnifiedButton(ui::Button& button, local_game::Player& shown,
                                               local_game::GameplayManager& manager,
                                               local_game::SeatingTable& seating)
    : player(&shown), gameplayManager(&manager), button_(button), seating_(seating) {
  for (const auto& child : button.children()) {
    if (auto* bar = dynamic_cast<ui::Image*>(child.get())) suddenDeathBar = bar;
  }
  button.onPointerDown.push_back([this](const ui::PointerEvent&) { SuddenDeathClick(); });
  button.onPointerUp.push_back([this](const ui::PointerEvent&) { SuddenDeathRelease(); });
  button.onClick.push_back([this] { AccuseButton(); });
}

// Accusing closes the magnified view, and with it this button: nothing may follow the call.
void PlayersMagnifiedButton::AccuseButton() {
  const rules::Phase phase = gameplayManager->state().phase;
  if (phase == rules::Phase::DayVote || phase == rules::Phase::Accusation)
    gameplayManager->AccusePlayer(*player);
}

void PlayersMagnifiedButton::Update(float deltaTime) {
  button_.interactable = player->state().alive;
  const local_game::GameplayManager& manager = *gameplayManager;
  if (suddenDeathBar) suddenDeathBar->SetActive(manager.state().suddenDeathBool());
  if (!manager.state().suddenDeathBool() || !player->state().alive || !suddenDeathClicked) return;
  // With exactly one of the two flags set, a held button joins that action at once, without
  // waiting for the clock.
  if (manager.state().handshake != manager.state().panic) {
    Apply(manager.state().handshake ? &local_game::SeatingTable::Handshake
                                    : &local_game::SeatingTable::Panic);
    return;
  }
  // The flags are equal here, so this means both are set, and the clock stands still.
  if (manager.state().handshake) return;
  time += deltaTime;
  if (time > kTapSeconds && suddenDeathBar) suddenDeathBar->fillAmount = time - kTapSeconds;
  if (time > kPanicSeconds) Apply(&local_game::SeatingTable::Panic);
}

void PlayersMagnifiedButton::SuddenDeathClick() {
  time = 0;
  suddenDeathClicked = true;
}

void PlayersMagnifiedButton::SuddenDeathRelease() {
  // Read before EndHold clears it. It is zero when Apply has already ended the hold, so the
  // release does not act a second time.
  const float held = time;
  EndHold();
  if (held > 0 && held < kTapSeconds) {
    seating_.SelectPlayer(*player);
    seating_.Handshake();
  } else if (held > kTapSeconds && held < kPanicSeconds) {
    gameplayManager->WithdrawHandshakeOffers();
  }
}

void PlayersMagnifiedButton::EndHold() {
  suddenDeathClicked = false;
  time = 0;
  if (suddenDeathBar) suddenDeathBar->fillAmount = 0;
}

void PlayersMagnifiedButton::Apply(void (local_game::SeatingTable::*action)()) {
  // The hold ends first, because the action may close the view. The action takes no player, so he
  // is selected before it.
  EndHold();
  seating_.SelectPlayer(*player);
  (seating_.*action)();
}

}  // namespace ww::table
