// Euler angles and headings of the world's rotations.
#include "platform/world/rotation.h"

#include <algorithm>
#include <cmath>

namespace ww::world {

glm::quat FromEuler(glm::vec3 degrees) {
  const glm::vec3 r = glm::radians(degrees);
  return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
}

glm::vec3 ToEuler(const glm::quat& rotation) {
  // The matrix of Ry · Rx · Rz has −sin x in row 1, column 2; y and z come from the entries beside
  // it, or, when cos x vanishes, from the first column with z taken as 0.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  auto at = [&m](int row, int column) { return m[column][row]; };
  const float sinX = std::clamp(-at(1, 2), -1.0f, 1.0f);
  float x = std::asin(sinX);
  float y = 0;
  float z = 0;
  if (std::abs(sinX) < 0.99999f) {
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  } else {
    y = std::atan2(-at(2, 0), at(0, 0));
  }
  const glm::vec3 degrees = glm::degrees(glm::vec3(x, y, z));
  return {WrapDegrees(degrees.x), WrapDegrees(degrees.y), WrapDegrees(degrees.z)};
}

float WrapDegrees(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped <= -180) wrapped += 360;
  if (wrapped > 180) wrapped -= 360;
  return wrapped;
}

float HeadingOf(glm::vec3 direction) {
  if (direction.x == 0 && direction.z == 0) return 0;
  return WrapDegrees(glm::degrees(std::atan2(direction.x, direction.z)));
}

}  // namespace ww::world
