// Scrolling the seating list: the scroll view moves with drags between the cards and the wheel;
// the up and down buttons move it by one row of cards.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/ui/canvas.h"

namespace ww::roster {

class ScrollPlayers : public core::Behaviour {
 public:
  static constexpr float kRowHeight = 140;

  explicit ScrollPlayers(ui::Canvas& canvas);

  void ScrollUpButton();
  void ScrollDownButton();
  // Once the game has started the list stays where it is.
  void StopScrolling();

  void Reflect(core::Fields& fields) const override;

  bool scrolling = true;

 private:
  ui::ScrollView& scrollRect_;
  ui::Button& upButton_;
  ui::Button& downButton_;
};

}  // namespace ww::roster
