// A player's word button in the magnified view: in the day vote a click accuses its player. In
// the sudden death its press-and-hold decides: a short tap offers or withdraws a handshake, a
// longer press withdraws every offer, and a hold past 1.2 s panics; with an action armed on the
// controller, a press applies it at once.
#pragma once

#include "local_game/gameplay_manager.h"
#include "local_game/seating_table.h"

namespace ww::table {

class PlayersMagnifiedButton {
 public:
  static constexpr float kTapSeconds = local_game::Player::kTapSeconds;
  static constexpr float kPanicSeconds = local_game::Player::kPanicSeconds;

  PlayersMagnifiedButton(ui::Button& button, local_game::Player& player, local_game::GameplayManager& manager,
                         local_game::SeatingTable& seating);

  // Every frame, with the frame's game time.
  void Update(float deltaTime);
  void SuddenDeathClick();
  void SuddenDeathRelease();
  // A click: the player is accused, while the day vote is open.
  void AccuseButton();

  local_game::Player* player;
  local_game::GameplayManager* gameplayManager;
  ui::Image* suddenDeathBar = nullptr;
  bool suddenDeathClicked = false;
  float time = 0;

 private:
  void EndHold();
  void Apply(void (local_game::SeatingTable::*action)());

  ui::Button& button_;
  local_game::SeatingTable& seating_;
};

}  // namespace ww::table
