// The direction and fields of a light.
#include "platform/world/light.h"

#include "platform/world/node.h"
#include "platform/world/reflect_values.h"
#include "platform/world/world.h"

namespace ww::world {

glm::vec3 Light::Direction() const { return node().Forward(); }

void Light::ReflectOwn(core::Fields& fields) const {
  fields.Add("color", color).Add("intensity", Tidy(intensity));
}

void Light::Join(World& world) { world.Enlist(*this); }

}  // namespace ww::world
