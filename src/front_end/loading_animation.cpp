// Turning the loading spinner.
#include "front_end/loading_animation.h"

#include <cmath>

#include "platform/core/app.h"

namespace ww::front_end {

void LoadingAnimation::Update() {
  if (!spinner_.ActiveInHierarchy()) return;
  // Wrapping keeps the angle small, so float precision holds: 350 degrees plus 0.1 seconds' turn
  // of 27 gives 17.
  const double turned = spinner_.rect.rotation + kDegreesPerSecond * app().clock().unscaledDeltaTime;
  spinner_.rect.rotation = static_cast<float>(std::fmod(turned, 360.0));
}

}  // namespace ww::front_end
