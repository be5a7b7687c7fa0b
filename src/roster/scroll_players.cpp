// The seating list's scroll buttons.
#include "roster/scroll_players.h"

namespace ww::roster {

ScrollPlayers::ScrollPlayers(ui::Canvas& canvas)
    : scrollRect_(canvas.Require<ui::ScrollView>("playersScroll")),
      upButton_(canvas.Require<ui::Button>("ScrollUpButton")),
      downButton_(canvas.Require<ui::Button>("ScrollDownButton")) {
  // Both handlers capture this, so the object must stay at its address for as long as the buttons
  // can call them.
  upButton_.onClick.push_back([this] { ScrollUpButton(); });
  downButton_.onClick.push_back([this] { ScrollDownButton(); });
}

void ScrollPlayers::ScrollUpButton() {
  if (scrolling) scrollRect_.ScrollBy(-kRowHeight);
}

void ScrollPlayers::ScrollDownButton() {
  if (scrolling) scrollRect_.ScrollBy(kRowHeight);
}

void ScrollPlayers::StopScrolling() {
  // The flag is tested only by the two button handlers here, so the view's own raycastTarget is
  // cleared as well.
  scrolling = false;
  scrollRect_.raycastTarget = false;
  upButton_.SetActive(false);
  downButton_.SetActive(false);
}

void ScrollPlayers::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  fields.Add("scrolling", scrolling).Add("scrollOffset", scrollRect_.scrollOffset);
}

}  // namespace ww::roster
