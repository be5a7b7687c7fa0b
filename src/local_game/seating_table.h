// What the controller asks of the table it plays on: the seat file, the seating list, the
// magnified view of the tokens, the day vote's selection, the picks that taps hold for the phase
// choices, and the sudden death's gestures on them.
#pragma once

#include <vector>

namespace ww::local_game {

class Player;

class SeatingTable {
 public:
  virtual ~SeatingTable() = default;

  // Writes the seating of the controller's players to the seat file.
  virtual void SavePositions() = 0;
  // Seats the players the seat file names.
  virtual void LoadPositions() = 0;
  // The game has started: the list no longer scrolls, then it goes away.
  virtual void FreezeSeatingList() = 0;
  virtual void HideSeatingList() = 0;
  // Lays the tokens out in one row with their words beside them, in the given order, and back.
  virtual void OpenMagnifiedView(const std::vector<Player*>& order, bool suddenDeath) = 0;
  virtual void CloseMagnifiedView() = 0;
  // The players selected in the day vote, in the order they were tapped.
  virtual std::vector<Player*>& PlayersForLynching() = 0;
  // A new single choice begins (a night turn, the swap or the victim): no earlier pick is held.
  virtual void ForgetLastPick() = 0;
  // A loaded game's open single choice: this token is the pick a new one replaces.
  virtual void RememberPick(Player& token) = 0;

  // The token the last tap or hold chose, and choosing one for a gesture.
  virtual Player* SelectedPlayer() const = 0;
  virtual void SelectPlayer(Player& player) = 0;
  // The sudden death on the selected token: its handshake offer is toggled, or it panics.
  virtual void Handshake() = 0;
  virtual void Panic() = 0;
};

}  // namespace ww::local_game
