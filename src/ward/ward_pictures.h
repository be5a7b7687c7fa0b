// The ward's pictures, painted in code: the bed sheet clean and dirty, and the three looks of an
// identification console's cover (unsuccessful, half a success, successful).
#pragma once

#include <memory>
#include <string_view>

#include "platform/core/picture.h"

namespace ww::ward {

// "sheet", "dirtySheet", "coverUnsuccessful", "coverHalfSuccess", "coverSuccessful"; nullptr for
// another name. Each is painted once and shared.
std::shared_ptr<const core::Picture> WardPicture(std::string_view name);

}  // namespace ww::ward
