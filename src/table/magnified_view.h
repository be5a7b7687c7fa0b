// The magnified view: every token in one row, living players first, each with a long button under
// it that shows the player's words, so the table can read them from across the room.
#pragma once

#include <memory>
#include <vector>

#include "local_game/player.h"
#include "platform/ui/canvas.h"
#include "table/players_magnified_button.h"

namespace ww::table {

// Sizes for a row of count tokens: a is a token's side, g the step from one token to the next.
struct MagnifiedGeometry {
  float a = 0;
  float g = 0;
};

inline constexpr float kTokenSide = 270;

MagnifiedGeometry MagnifiedSize(int count);
// The place of the token at position place of the row, from the middle of the screen.
ui::Vec2 MagnifiedTokenPosition(const MagnifiedGeometry& geometry, int place);
ui::Vec2 MagnifiedButtonSize(const MagnifiedGeometry& geometry);
ui::Vec2 MagnifiedButtonPosition(const MagnifiedGeometry& geometry, float tokenX);
// Living players first, then the dead, each group in the order given.
std::vector<local_game::Player*> MagnifiedOrder(const std::vector<local_game::Player*>& order);

class MagnifiedView {
 public:
  // Status plates sit above the token's middle, further up while magnified.
  static constexpr ui::Vec2 kStatusOnTable{0, -30};
  static constexpr ui::Vec2 kStatusMagnified{0, -100};

  MagnifiedView(ui::Canvas& canvas, ui::Widget& tokensOnTable, local_game::GameplayManager& manager,
                local_game::SeatingTable& seating);

  void Open(const std::vector<local_game::Player*>& order, bool suddenDeath);
  // Puts every token of players back on its seat.
  void Close(const std::vector<local_game::Player*>& players);
  // Every frame, with the frame's game time: the word buttons' holds.
  void Update(float deltaTime);

 private:
  void AddWordButton(local_game::Player& player, const MagnifiedGeometry& geometry, bool suddenDeath);

  ui::Canvas& canvas_;
  local_game::GameplayManager& manager_;
  local_game::SeatingTable& seating_;
  std::vector<std::unique_ptr<PlayersMagnifiedButton>> wordButtons_;
  // The word buttons of the last closed view: a click on one of them (an accusation) may be what
  // closed it, so they are freed when the view opens again.
  std::vector<std::unique_ptr<PlayersMagnifiedButton>> retiredButtons_;
  std::vector<std::unique_ptr<ui::Widget>> retiredWidgets_;
  ui::Widget& onTable_;
  ui::Widget& magnified_;
  ui::Widget& buttons_;
};

// Moves a widget under another parent, keeping its subtree.
void MoveUnder(ui::Widget& widget, ui::Widget& parent);

}  // namespace ww::table
