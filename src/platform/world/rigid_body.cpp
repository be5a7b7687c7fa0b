// One fixed step of a rigid body.
#include "platform/world/rigid_body.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/world/node.h"
#include "platform/world/reflect_values.h"
#include "platform/world/world.h"

namespace ww::world {

// Gravity changes the velocity before the move, so the position already uses the new speed; the
// floor then corrects that position before it is written to the node. A kinematic or inactive body
// returns at once and keeps its last grounded_.
void RigidBody::Step(float seconds, glm::vec3 gravity, float floorHeight) {
  if (isKinematic || !ActiveAndEnabled()) return;
  if (useGravity) velocity += gravity * seconds;
  glm::vec3 position = node().Position() + velocity * seconds;
  grounded_ = position.y - bottom <= floorHeight;
  if (grounded_) {
    position.y = floorHeight + bottom;
    // Only downward speed is dropped, so an upward velocity survives contact with the floor.
    velocity.y = std::max(velocity.y, 0.0f);
  }
  node().SetPosition(position);
  const float spin = glm::length(angularVelocity);
  if (!freezeRotation && spin > 0) {
    // Dividing by spin gives the unit axis; multiplying on the left turns about the world's axes.
    const glm::quat turn = glm::angleAxis(glm::radians(spin * seconds), angularVelocity / spin);
    node().SetRotation(turn * node().Rotation());
  }
}

void RigidBody::ReflectOwn(core::Fields& fields) const {
  fields.Add("isKinematic", isKinematic)
      .Add("freezeRotation", freezeRotation)
      .AddValue("velocity", VectorValue(velocity))
      .Add("grounded", grounded_);
}

void RigidBody::Join(World& world) { world.Enlist(*this); }

}  // namespace ww::world
