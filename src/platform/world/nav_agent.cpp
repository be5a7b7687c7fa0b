// Obstacles' footprints and agents walking their paths.
#include "platform/world/nav_agent.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "platform/world/node.h"
#include "platform/world/reflect_values.h"
#include "platform/world/world.h"

namespace ww::world {
namespace {

// Projects nodes onto the floor plane, where a vec2's y is the world's z, and moves agents there.
// SetDestination and Repath just mark a path as pending; Step finds it, walks it, pushes the agent
// out of solid footprints, and then sets velocity, position and heading from the resulting move.
// Place turns an obstacle's node and shape into the footprint used for keeping agents out.
glm::vec2 Floor(glm::vec3 point) { return {point.x, point.z}; }

// A node axis on the floor: its direction and how much the node stretches along it.
std::pair<glm::vec2, float> FloorAxis(glm::vec3 axis) {
  const glm::vec2 flat = Floor(axis);
  const float length = glm::length(flat);
  // An upright axis has almost no length on the floor, so it gets a fixed direction and zero scale
  // instead of a division by zero.
  return length > 1e-6f ? std::pair{flat / length, length} : std::pair{glm::vec2(1, 0), 0.0f};
}

}  // namespace

Footprint NavObstacle::Place() const {
  const glm::mat4 matrix = node().WorldMatrix();
  Footprint footprint;
  footprint.centre = Floor(glm::vec3(matrix * glm::vec4(center, 1)));
  const auto [xAxis, xScale] = FloorAxis(glm::vec3(matrix[0]));
  const float zScale = FloorAxis(glm::vec3(matrix[2])).second;
  if (shape == Shape::Circle) {
    footprint.circle = true;
    footprint.radius = radius * std::max(xScale, zScale);
  } else {
    footprint.axis = xAxis;
    footprint.halfSize = glm::vec2(size.x * xScale, size.z * zScale) / 2.0f;
  }
  return footprint;
}

void NavObstacle::ReflectOwn(core::Fields& fields) const { fields.Add("carve", carve); }

void NavObstacle::Join(World& world) { world.navigation().Enlist(*this); }

void NavAgent::SetDestination(glm::vec3 destination) {
  destination_ = destination;
  pending_ = true;
}

// The destination is kept, but Repath needs a path, so a changed grid does not set a stopped agent
// off again.
void NavAgent::ResetPath() {
  pending_ = false;
  path_ = {};
  velocity_ = glm::vec3(0);
}

float NavAgent::RemainingFrom(glm::vec2 at) const {
  if (pending_ && destination_) return glm::distance(at, Floor(*destination_));
  if (!hasPath()) return 0;
  float length = 0;
  for (std::size_t i = nextCorner_; i < path_.corners.size(); ++i) {
    length += glm::distance(at, path_.corners[i]);
    at = path_.corners[i];
  }
  return length;
}

float NavAgent::remainingDistance() const { return RemainingFrom(Floor(node().Position())); }

void NavAgent::Step(const NavGrid& grid, float seconds, float floorHeight,
                    const std::vector<Footprint>& solid) {
  if (!ActiveAndEnabled()) return ResetPath();
  const glm::vec2 at = Floor(node().Position());
  if (pending_) {
    path_ = grid.FindPath(at, Floor(*destination_));
    pending_ = false;
    // Corner 0 is where the agent stands, so walking starts at corner 1.
    nextCorner_ = 1;
  }
  glm::vec2 moved = hasPath() ? Walk(at, seconds) : at;
  for (const Footprint& footprint : solid) moved = footprint.PushOut(moved, grid.agentRadius());
  // Taken after the push, so an agent held at an obstacle's edge shows its real movement, not its
  // speed.
  velocity_ = seconds > 0 ? glm::vec3(moved.x - at.x, 0, moved.y - at.y) / seconds : glm::vec3(0);
  node().SetPosition({moved.x, floorHeight + baseOffset, moved.y});
  if (updateRotation) Turn(moved - at, seconds);
}

// Along the corners by speed × seconds, stopping stoppingDistance before the end; the path is
// done once its last corner is reached.
glm::vec2 NavAgent::Walk(glm::vec2 at, float seconds) {
  // Speed 3.5 for 0.1 s allows 0.35; with 2 left and a stoppingDistance of 1.8 the step shrinks to
  // 0.2.
  float budget = std::min(speed * seconds, std::max(0.0f, RemainingFrom(at) - stoppingDistance));
  while (nextCorner_ < path_.corners.size()) {
    const glm::vec2 corner = path_.corners[nextCorner_];
    const float distance = glm::distance(at, corner);
    if (distance > budget) {
      if (budget > 0) at += (corner - at) / distance * budget;
      break;
    }
    at = corner;
    budget -= distance;
    ++nextCorner_;
  }
  // An agent halted by stoppingDistance short of the last corner keeps its path, so hasPath stays
  // true.
  if (nextCorner_ >= path_.corners.size()) path_ = {};
  return at;
}

void NavAgent::Turn(glm::vec2 moved, float seconds) {
  // A tiny move gives no dependable heading.
  if (glm::length(moved) < 1e-5f) return;
  glm::vec3 angles = node().EulerAngles();
  const float wanted = HeadingOf({moved.x, 0, moved.y});
  const float most = angularSpeed * seconds;
  // At 120 degrees per second, a 0.1 s step turns by at most 12 degrees.
  angles.y += std::clamp(WrapDegrees(wanted - angles.y), -most, most);
  node().SetEulerAngles(angles);
}

void NavAgent::Repath() {
  if (hasPath() && destination_) pending_ = true;
}

void NavAgent::ReflectOwn(core::Fields& fields) const {
  fields.Add("speed", Tidy(speed))
      .Add("angularSpeed", Tidy(angularSpeed))
      .Add("stoppingDistance", Tidy(stoppingDistance))
      .AddValue("destination", destination_ ? VectorValue(*destination_) : core::Value{})
      .Add("hasPath", hasPath())
      .Add("pathPending", pending_)
      .Add("remainingDistance", Tidy(remainingDistance()))
      .AddValue("velocity", VectorValue(velocity_));
}

void NavAgent::Join(World& world) { world.navigation().Enlist(*this); }

}  // namespace ww::world
