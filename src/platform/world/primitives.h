// The generated shapes the ward is built from, each centred on its node's origin with its front
// faces outwards: box, quad, disc, cylinder, sphere.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/world/mesh.h"

namespace ww::world {

Mesh MakeBox(glm::vec3 size);
// Flat shapes lie in the node's x-y plane and face +z, where a node looks: the picture shows
// upright and unmirrored to a viewer in front of them.
Mesh MakeQuad(glm::vec2 size);
Mesh MakeDisc(float radius, int segments = 32);
// Upright along y, caps included.
Mesh MakeCylinder(float radius, float height, int segments = 24);
Mesh MakeSphere(float radius, int segments = 24, int rings = 12);

}  // namespace ww::world
