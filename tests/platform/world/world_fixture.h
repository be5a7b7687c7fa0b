// An App whose scene holds only a World, stepped by whole frames.
#pragma once

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <glm/vec3.hpp>
#include <string>

#include "platform/core/app.h"
#include "platform/world/world.h"

namespace ww::world {

// Gives each test its own App with an empty World to fill. The constructor registers a scene whose
// builder stores the World's address in world, loads it and runs a frame of no length; tests then
// add nodes under the root and step time in sixtieths of a second.
class WorldFixture : public testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  WorldFixture() {
    app.scenes().RegisterTest("World",
                              [this](core::Scene& scene) { world = &scene.Add<World>(World::kObjectName); });
    app.LoadScene("World");
    app.Frame(0);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) app.Frame(kFrame);
  }
  Node& Add(std::string name) { return world->root().AddChild(std::move(name)); }

  core::App app;
  World* world = nullptr;
};

// Every component must differ by less than the tolerance; the result carries both vectors into the
// failure message.
inline testing::AssertionResult Near(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
  if (glm::all(glm::epsilonEqual(actual, expected, tolerance))) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                     << ") is not (" << expected.x << ", " << expected.y << ", " << expected.z
                                     << ")";
}

}  // namespace ww::world
