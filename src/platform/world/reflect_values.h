// How the world's vectors and angles show to scripts: records of x, y, z (or more) rounded to the
// digits a float holds, so 52.9 prints as 52.9 and a turn of 180 does not come out as −179.99998.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <initializer_list>
#include <utility>

#include "platform/core/reflect.h"

namespace ww::world {

// Six significant digits, as a double.
double Tidy(float value);
core::Value VectorValue(glm::vec3 vector);
// Degrees, each in (−180, 180] once tidied.
core::Value AnglesValue(glm::vec3 degrees);
core::Value PointValue(glm::vec2 point);
// A record of named numbers, each tidied; it prints as "(a, b, …)" where it is not expanded.
core::Value NumberRecord(std::initializer_list<std::pair<const char*, float>> entries);

}  // namespace ww::world
