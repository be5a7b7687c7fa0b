// The angle conventions: heading 0 along +z and 90 along +x, Euler angles applied z, x, then y,
// and Euler angles read back from any rotation the way they were written.
#include <gtest/gtest.h>

#include "platform/world/rotation.h"
#include "world_fixture.h"

namespace ww::world {
namespace {

struct HeadingCase {
  glm::vec3 euler;
  glm::vec3 forward;  // where local +z ends up
  glm::vec3 up;       // where local +y ends up
};

class Headings : public testing::TestWithParam<HeadingCase> {};

TEST_P(Headings, TurnTheAxesAsTheConventionSays) {
  const glm::quat rotation = FromEuler(GetParam().euler);
  EXPECT_TRUE(Near(rotation * kForward, GetParam().forward));
  EXPECT_TRUE(Near(rotation * kUp, GetParam().up));
}

INSTANTIATE_TEST_SUITE_P(
    Conventions, Headings,
    testing::Values(HeadingCase{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                    HeadingCase{{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
                    HeadingCase{{0, -90, 0}, {-1, 0, 0}, {0, 1, 0}},
                    HeadingCase{{0, 180, 0}, {0, 0, -1}, {0, 1, 0}},
                    // Pitching by a positive x looks down.
                    HeadingCase{{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},
                    // z first, then x, then y: the roll stays about the final forward axis.
                    HeadingCase{{0, 90, 90}, {1, 0, 0}, {0, 0, 1}},
                    HeadingCase{{-45, 0, 0}, {0, 0.70710677f, 0.70710677f}, {0, 0.70710677f, -0.70710677f}}));

TEST(Headings, TheRestingCameraLooksAlongMinusZAndDown) {
  const glm::vec3 forward = FromEuler({49, 180, 0}) * kForward;
  EXPECT_LT(forward.z, -0.6f);
  EXPECT_LT(forward.y, -0.7f);
  EXPECT_NEAR(forward.x, 0, 1e-6f);
  EXPECT_NEAR(HeadingOf(forward), 180, 1e-4f);
}

class EulerRoundTrips : public testing::TestWithParam<glm::vec3> {};

TEST_P(EulerRoundTrips, GiveBackTheAnglesWritten) {
  EXPECT_TRUE(Near(ToEuler(FromEuler(GetParam())), GetParam(), 2e-3f));
}

INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTrips,
                         testing::Values(glm::vec3(0, 0, 0), glm::vec3(0, 90, 0), glm::vec3(0, -5, 0),
                                         glm::vec3(0, 180, 0), glm::vec3(49, 180, 0), glm::vec3(-45, 0, 0),
                                         glm::vec3(-90 + 0.5f, 30, 0), glm::vec3(10, -170, 35),
                                         glm::vec3(-89, 120, -150), glm::vec3(60, -60, 179)));

struct WrapCase {
  float degrees;
  float wrapped;
};

class Wrapping : public testing::TestWithParam<WrapCase> {};

TEST_P(Wrapping, BringsAnglesIntoMinus180To180) {
  EXPECT_FLOAT_EQ(WrapDegrees(GetParam().degrees), GetParam().wrapped);
}

INSTANTIATE_TEST_SUITE_P(Angles, Wrapping,
                         testing::Values(WrapCase{0, 0}, WrapCase{180, 180}, WrapCase{-180, 180},
                                         WrapCase{270, -90}, WrapCase{-270, 90}, WrapCase{725, 5},
                                         WrapCase{-181, 179}));

TEST(Euler, LookingStraightDownFoldsTheRollIntoTheHeading) {
  const glm::quat rotation = FromEuler({90, 30, 20});
  const glm::vec3 angles = ToEuler(rotation);
  EXPECT_NEAR(angles.x, 90, 1e-2f);
  EXPECT_NEAR(angles.z, 0, 1e-4f);
  // Same rotation, whichever angles describe it.
  EXPECT_TRUE(Near(FromEuler(angles) * kForward, rotation * kForward, 1e-3f));
  EXPECT_TRUE(Near(FromEuler(angles) * kUp, rotation * kUp, 1e-3f));
}

}  // namespace
}  // namespace ww::world
