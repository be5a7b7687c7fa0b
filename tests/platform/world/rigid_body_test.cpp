// Rigid bodies move by the App's fixed steps of 0.02 s: they fall, land on the floor, spin unless
// their rotation is frozen, and stay put while kinematic.
#include <gtest/gtest.h>

#include <ostream>

#include "world_fixture.h"

namespace ww::world {
namespace {

struct BodyCase {
  const char* name;
  bool kinematic;
  bool gravity;
  glm::vec3 velocity;
  glm::vec3 after;  // position after 0.1 s (five steps)
};

void PrintTo(const BodyCase& c, std::ostream* out) { *out << c.name; }

class Bodies : public WorldFixture, public testing::WithParamInterface<BodyCase> {};

TEST_P(Bodies, StepFiveTimesInATenthOfASecond) {
  const BodyCase& c = GetParam();
  Node& crate = Add("crate");
  crate.localPosition = {0, 10, 0};
  auto& body = crate.Add<RigidBody>();
  body.isKinematic = c.kinematic;
  body.useGravity = c.gravity;
  body.velocity = c.velocity;
  app.Frame(0.05);
  app.Frame(0.05);  // five steps, however the frames fall
  // Semi-implicit Euler: each step adds the gravity to the velocity, then moves by it.
  EXPECT_TRUE(Near(crate.Position(), c.after, 1e-4f));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Bodies,
    testing::Values(BodyCase{"falling", false, true, {0, 0, 0}, {0, 10 - 9.81f * 0.02f * 0.02f * 15, 0}},
                    BodyCase{"drifting", false, false, {1, 0, 2}, {0.1f, 10, 0.2f}},
                    BodyCase{"kinematic", true, true, {1, 0, 2}, {0, 10, 0}}),
    [](const auto& test) { return std::string(test.param.name); });

class Landing : public WorldFixture {};

TEST_F(Landing, ABodyStopsWithItsBottomOnTheFloor) {
  world->floorHeight = 0.58f;
  Node& figure = Add("figure");
  figure.localPosition = {30, 3, 10};
  auto& body = figure.Add<RigidBody>();
  body.bottom = 0.5f;
  EXPECT_FALSE(body.grounded());
  Frames(120);
  EXPECT_TRUE(body.grounded());
  EXPECT_NEAR(figure.Position().y, 1.08f, 1e-5f);
  EXPECT_FLOAT_EQ(body.velocity.y, 0);
}

TEST_F(Landing, SpinTurnsTheBodyUnlessItsRotationIsFrozen) {
  Node& spinner = Add("spinner");
  auto& body = spinner.Add<RigidBody>();
  body.useGravity = false;
  body.angularVelocity = {0, 90, 0};
  app.Frame(0.5);  // 0.5 s is more than a frame may take: 1/3 s of steps
  app.Frame(0.2);
  EXPECT_NEAR(spinner.Heading(), 90 * 0.52f, 0.1f);
  body.freezeRotation = true;
  app.Frame(0.2);
  EXPECT_NEAR(spinner.Heading(), 90 * 0.52f, 0.1f);
}

TEST_F(Landing, TimeScaleZeroRunsNoSteps) {
  Node& crate = Add("crate");
  crate.localPosition = {0, 10, 0};
  crate.Add<RigidBody>();
  app.clock().timeScale = 0;
  Frames(30);
  EXPECT_FLOAT_EQ(crate.Position().y, 10);
}

}  // namespace
}  // namespace ww::world
