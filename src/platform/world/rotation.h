// Rotations in the world's conventions: y up; a heading turns about y, 0 looking along +z and 90
// along +x; Euler angles are degrees applied about z, then x, then y.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace ww::world {

inline constexpr glm::vec3 kRight{1, 0, 0};
inline constexpr glm::vec3 kUp{0, 1, 0};
inline constexpr glm::vec3 kForward{0, 0, 1};

glm::quat FromEuler(glm::vec3 degrees);
// The Euler angles of a rotation: x in −90 … 90, y and z in (−180, 180]. Looking straight up or
// down, the turn about z is folded into y.
glm::vec3 ToEuler(const glm::quat& rotation);
// An angle in degrees brought into (−180, 180].
float WrapDegrees(float degrees);
// The heading of a direction on the floor plane; 0 for a direction with no horizontal part.
float HeadingOf(glm::vec3 direction);

}  // namespace ww::world
