// A press that began on the canvas ends there even if the overlay opened meanwhile, so no
// widget is left pressed.
#include "platform/desktop/input_router.h"

#include <algorithm>

namespace ww::desktop {

void InputRouter::Press(ui::Vec2 pixel) {
  const ui::Vec2 point = letterbox_.ToCanvas(pixel);
  down_ = true;
  pressReachedCanvas_ = false;
  if (Overlay()) return overlay_.Press(*keyboard_, point);
  if (!canvas_) return;
  canvas_->PointerDown(point);
  pressReachedCanvas_ = true;
}

void InputRouter::Move(ui::Vec2 pixel) {
  if (canvas_ && (!Overlay() || pressReachedCanvas_)) canvas_->PointerMove(letterbox_.ToCanvas(pixel));
}

void InputRouter::Release(ui::Vec2 pixel) {
  if (!down_) return;
  down_ = false;
  if (canvas_ && pressReachedCanvas_) canvas_->PointerUp(letterbox_.ToCanvas(pixel));
  pressReachedCanvas_ = false;
}

void InputRouter::Wheel(ui::Vec2 pixel, float notches) {
  if (!canvas_ || Overlay()) return;
  const ui::Vec2 point = letterbox_.ToCanvas(pixel);
  // An open option list scrolls under the wheel; the canvas scrolls only its scroll views.
  for (ui::Widget* widget : canvas_->DrawOrder()) {
    auto* dropdown = dynamic_cast<ui::Dropdown*>(widget);
    if (!dropdown || !dropdown->expanded || dropdown->OptionAt(point) < 0) continue;
    const int last = std::max(0, static_cast<int>(dropdown->options.size()) - dropdown->visibleOptions);
    const int step = notches > 0 ? -1 : notches < 0 ? 1 : 0;
    dropdown->firstVisibleOption = std::clamp(dropdown->firstVisibleOption + step, 0, last);
    return;
  }
  canvas_->Scroll(point, notches * kWheelStep);
}

}  // namespace ww::desktop
