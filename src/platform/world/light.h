// A directional light: it shines along its node's +z with a colour and an intensity; the world's
// ambient colour lights every side besides.
#pragma once

#include <glm/vec3.hpp>

#include "platform/core/color.h"
#include "platform/world/component.h"

namespace ww::world {

class Light : public Component {
 public:
  core::Color color{1, 1, 1, 1};
  float intensity = 1;

  // The way the light travels, in the world.
  glm::vec3 Direction() const;

  void ReflectOwn(core::Fields& fields) const override;

 protected:
  void Join(World& world) override;
};

}  // namespace ww::world
