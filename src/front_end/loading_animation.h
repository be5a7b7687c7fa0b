// The loading animation shown while the local game's scene is prepared: a ring of dots that turns
// while it is shown, in real time, so that a paused game clock never freezes it.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/ui/widget.h"

namespace ww::front_end {

class LoadingAnimation : public core::Behaviour {
 public:
  static constexpr float kDegreesPerSecond = 270;

  explicit LoadingAnimation(ui::Widget& spinner) : spinner_(spinner) {}

  void Update() override;

 private:
  ui::Widget& spinner_;
};

}  // namespace ww::front_end
