// Walking on the floor plane: an obstacle keeps agents out of a box or circle (carved out of the
// paths, or pushed back at its edge), and an agent follows a path to its destination at its speed,
// turning towards where it goes, and stands its node on the floor.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>

#include "platform/world/component.h"
#include "platform/world/nav_grid.h"

namespace ww::world {

class NavObstacle : public Component {
 public:
  enum class Shape { Box, Circle };
  Shape shape = Shape::Box;
  glm::vec3 center{0, 0, 0};  // in the node's space
  glm::vec3 size{1, 1, 1};    // the box, in the node's space (y plays no part)
  float radius = 0.5f;        // the circle, scaled by the node's larger floor scale
  // Carved: paths go round it. Not carved: paths ignore it, and an agent that walks into it is
  // held at its edge.
  bool carve = true;

  Footprint Place() const;

  void ReflectOwn(core::Fields& fields) const override;

 protected:
  void Join(World& world) override;
};

class NavAgent : public Component {
 public:
  float speed = 3.5f;          // units per second
  float angularSpeed = 120;    // degrees per second
  float stoppingDistance = 0;  // it stops this far before the end of its path
  bool updateRotation = true;  // it turns its node towards where it goes
  float baseOffset = 0;        // the node stands this high above the floor

  // Asks for a path; it is found when the world next moves its agents, until then pathPending.
  void SetDestination(glm::vec3 destination);
  // Drops the path and stands still.
  void ResetPath();

  const std::optional<glm::vec3>& destination() const { return destination_; }
  bool pathPending() const { return pending_; }
  bool hasPath() const { return !path_.corners.empty(); }
  const NavPath& path() const { return path_; }
  // Along the rest of the path; while the path is pending, straight to the destination.
  float remainingDistance() const;
  // How it moved in the last step, units per second.
  glm::vec3 velocity() const { return velocity_; }

  // One step of seconds of game time on the grid: finds a pending path, walks, turns, and keeps
  // out of the obstacles that are not carved.
  void Step(const NavGrid& grid, float seconds, float floorHeight, const std::vector<Footprint>& solid);
  // Asks for the path to the destination anew (the grid changed under it).
  void Repath();

  void ReflectOwn(core::Fields& fields) const override;

 protected:
  void Join(World& world) override;

 private:
  float RemainingFrom(glm::vec2 at) const;
  glm::vec2 Walk(glm::vec2 at, float seconds);
  void Turn(glm::vec2 moved, float seconds);

  std::optional<glm::vec3> destination_;
  bool pending_ = false;
  NavPath path_;
  std::size_t nextCorner_ = 0;
  glm::vec3 velocity_{0, 0, 0};
};

}  // namespace ww::world
