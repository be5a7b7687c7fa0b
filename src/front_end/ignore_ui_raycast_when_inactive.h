// On an interface element: it takes touches only while it and all of its parents are active.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/ui/widget.h"

namespace ww::front_end {

// The canvas never hits a hidden widget; this keeps the element's raycastTarget, which other code
// reads to learn whether a touch would land on it, saying the same thing.
class IgnoreUiRaycastWhenInactive : public core::Behaviour {
 public:
  explicit IgnoreUiRaycastWhenInactive(ui::Widget& widget)
      : widget_(widget), takesTouches_(widget.raycastTarget) {}

  void Awake() override { Apply(); }
  void Update() override { Apply(); }

 private:
  void Apply() { widget_.raycastTarget = takesTouches_ && widget_.ActiveInHierarchy(); }

  ui::Widget& widget_;
  bool takesTouches_;
};

}  // namespace ww::front_end
