// A body moved by the fixed steps: gravity, its velocity and spin, and the floor it rests on.
// A kinematic body is left where code or a navigation agent puts it.
#pragma once

#include <glm/vec3.hpp>

#include "platform/world/component.h"

namespace ww::world {

class RigidBody : public Component {
 public:
  bool isKinematic = false;
  bool useGravity = true;
  // Keeps the node's rotation whatever angularVelocity says.
  bool freezeRotation = false;
  glm::vec3 velocity{0, 0, 0};         // world units per second
  glm::vec3 angularVelocity{0, 0, 0};  // degrees per second about each world axis
  // How far below the node's origin the body reaches; that point stops at the floor.
  float bottom = 0;

  // Whether the last step left the body on the floor.
  bool grounded() const { return grounded_; }

  void Step(float seconds, glm::vec3 gravity, float floorHeight);

  void ReflectOwn(core::Fields& fields) const override;

 protected:
  void Join(World& world) override;

 private:
  bool grounded_ = false;
};

}  // namespace ww::world
