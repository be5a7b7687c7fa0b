// The one-second hold of the show-role button.
#include "table/show_role.h"

#include "platform/core/app.h"

namespace ww::table {

// Both callbacks capture this object, so it must live as long as the button can still be pressed.
ShowRole::ShowRole(ui::Canvas& canvas) : fill_(canvas.Require<ui::Image>("showRoleButtonFill")) {
  auto& button = canvas.Require<ui::Button>("showRoleButton");
  button.onPointerDown.push_back([this](const ui::PointerEvent&) { OnDown(); });
  button.onPointerUp.push_back([this](const ui::PointerEvent&) { OnUp(); });
}

void ShowRole::Start() {
  gameplayManager = app().FindAs<local_game::GameplayManager>(local_game::GameplayManager::kObjectName);
}

void ShowRole::OnDown() { holding = true; }

void ShowRole::OnUp() { holding = false; }

void ShowRole::Update() {
  if (!holding) {
    time = 0;
    fill_.fillAmount = 0;
    return;
  }
  time += static_cast<float>(app().clock().deltaTime);
  // The time serves directly as the filled fraction because the hold lasts one second; another
  // kHoldSeconds would need a division here.
  fill_.fillAmount = time;
  if (time <= kHoldSeconds) return;
  // Cleared before the role is shown, so a finger that stays down does not start a second hold;
  // that takes a new press.
  holding = false;
  time = 0;
  fill_.fillAmount = 0;
  if (gameplayManager) gameplayManager->ShowRoleButton();
}

void ShowRole::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  fields.Add("holding", holding).Add("time", time);
}

}  // namespace ww::table
