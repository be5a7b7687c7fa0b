// Cameras: where world points land on the 1920 × 1080 canvas through orthographic and perspective
// projections and viewports, a projection set from outside, and the main camera nodes project by.
#include <gtest/gtest.h>

#include <ostream>

#include <glm/gtc/matrix_transform.hpp>

#include "world_fixture.h"

namespace ww::world {
namespace {

// Places a camera in a test world and checks where points land on the canvas, whose y runs down
// from the top. MakeCamera sets up the same camera for each test, differing in projection kind and
// viewport. The table of cases runs through WorldToScreen; the remaining tests cover points behind
// the camera, a matrix set from outside, the screen field of nodes and the viewport's rectangle.
struct ScreenCase {
  const char* name;
  bool orthographic;
  Viewport viewport;
  glm::vec3 point;
  glm::vec2 screen;
};

// Failures then show the case's name instead of its bytes.
void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

class Projection : public WorldFixture, public testing::WithParamInterface<ScreenCase> {
 protected:
  // At (0, 10, 0) looking along −z, size 5 or 90 degrees high.
  Camera& MakeCamera(bool orthographic, Viewport viewport) {
    Node& node = Add("camera");
    node.localPosition = {0, 10, 0};
    // The half turn makes it face −z, so an unturned camera looks along +z.
    node.SetLocalEulerAngles({0, 180, 0});
    Camera& camera = node.Add<Camera>();
    camera.orthographic = orthographic;
    camera.orthographicSize = 5;
    camera.fieldOfView = 90;
    camera.viewport = viewport;
    return camera;
  }
};

// Orthographic size is half the height: 10 units over 1080 pixels are 108 each, so 5 units to the
// side are 540 pixels. At 90 degrees the half height equals the distance: 7 up reaches the top
// edge at distance 7, but goes half as far, to y 270, at distance 14.
TEST_P(Projection, LandsWhereTheViewportShowsIt) {
  const ScreenCase& c = GetParam();
  const auto screen = MakeCamera(c.orthographic, c.viewport).WorldToScreen(c.point);
  // Stops here when there is no screen point, as the lines below read the result.
  ASSERT_TRUE(screen);
  EXPECT_NEAR(screen->x, c.screen.x, 0.01f);
  EXPECT_NEAR(screen->y, c.screen.y, 0.01f);
}

// Heading 180: world −x is the camera's right.
INSTANTIATE_TEST_SUITE_P(
    Cameras, Projection,
    testing::Values(
        ScreenCase{"ortho_centre", true, {}, {0, 10, -20}, {960, 540}},
        ScreenCase{"ortho_top", true, {}, {0, 15, -20}, {960, 0}},
        ScreenCase{"ortho_right", true, {}, {-5, 10, -3}, {960 + 540, 540}},
        ScreenCase{"ortho_left_half", true, {0, 0, 0.5f, 1}, {0, 10, -20}, {480, 540}},
        ScreenCase{"ortho_right_half", true, {0.5f, 0, 0.5f, 1}, {-5, 5, -20}, {1440 + 1080 / 2.0f, 1080}},
        ScreenCase{"ortho_top_strip", true, {0, 0.5f, 1, 0.5f}, {0, 10, -20}, {960, 270}},
        ScreenCase{"perspective_centre", false, {}, {0, 10, -7}, {960, 540}},
        ScreenCase{"perspective_top", false, {}, {0, 17, -7}, {960, 0}},
        ScreenCase{"perspective_far_is_smaller", false, {}, {0, 17, -14}, {960, 270}},
        ScreenCase{"perspective_right", false, {}, {-3.5f, 10, -7}, {960 + 270, 540}}),
    [](const auto& test) { return std::string(test.param.name); });

// Borrows MakeCamera for plain tests. They have no parameter, so GetParam must not be called in
// them.
class Cameras : public Projection {};

TEST_F(Cameras, PointsBehindAPerspectiveCameraHaveNoScreenPoint) {
  Camera& camera = MakeCamera(false, {});
  // The camera looks along −z from z 0, so z 5 is behind it and −5 in front.
  EXPECT_FALSE(camera.WorldToScreen({0, 10, 5}));
  EXPECT_TRUE(camera.WorldToScreen({0, 10, -5}));
}

TEST_F(Cameras, ASetProjectionWinsUntilReset) {
  Camera& camera = MakeCamera(true, {});
  const glm::mat4 ortho = camera.ProjectionMatrix();
  camera.orthographic = false;
  const glm::mat4 perspective = camera.FieldProjection();
  EXPECT_NE(ortho, perspective);
  // Switching the field back makes the fields disagree with the matrix set next, so the check can
  // tell which of them wins.
  camera.orthographic = true;
  camera.SetProjectionMatrix(perspective);
  EXPECT_EQ(camera.ProjectionMatrix(), perspective);
  camera.orthographicSize = 2;  // no effect while set
  EXPECT_EQ(camera.ProjectionMatrix(), perspective);
  camera.ResetProjectionMatrix();
  EXPECT_EQ(camera.ProjectionMatrix(), camera.FieldProjection());
  // The size changed while the matrix was set takes effect after the reset, so the result is not
  // the first matrix again.
  EXPECT_NE(camera.ProjectionMatrix(), ortho);
}

TEST_F(Cameras, NodesProjectByTheMainCameraWhileItTakesPart) {
  Camera& camera = MakeCamera(true, {});
  Node& bed = Add("bed");
  bed.localPosition = {-5, 10, -20};
  // Without a main camera a node has no screen position.
  EXPECT_TRUE(core::FieldsOf(bed).Get("screen")->IsNull());
  world->mainCamera = &camera;
  // The bed is 5 units to the camera's right and level with it: 960 + 5 × 108 = 1500.
  EXPECT_EQ(core::ToJson(*core::FieldsOf(bed).Get("screen")), R"({"x":1500.0,"y":540.0})");
  camera.node().SetActive(false);
  // The world still points to the camera, but its inactive node takes it out of use.
  EXPECT_TRUE(core::FieldsOf(bed).Get("screen")->IsNull());
}

TEST_F(Cameras, ViewportsSpreadOverTheCanvasFromTheTopLeft) {
  Camera& camera = MakeCamera(true, {0.25f, 0, 0.25f, 0.5f});
  const CanvasRect rect = camera.ViewportOnCanvas();
  EXPECT_FLOAT_EQ(rect.left, 480);
  // The viewport's y counts from the bottom, the rectangle's from the top: a lower half starts 540
  // down.
  EXPECT_FLOAT_EQ(rect.top, 540);
  EXPECT_FLOAT_EQ(rect.width, 480);
  EXPECT_FLOAT_EQ(rect.height, 540);
  // The aspect is that of the viewport, not of the whole canvas.
  EXPECT_FLOAT_EQ(camera.Aspect(), 480.0f / 540.0f);
  const core::Fields fields = core::FieldsOf(camera);
  // The field reports the shares as they were set, not canvas pixels.
  EXPECT_EQ(core::ToJson(*fields.Get("viewport")), R"({"height":0.5,"width":0.25,"x":0.25,"y":0.0})");
  EXPECT_EQ(core::ToJson(*fields.Get("orthographicSize")), "5.0");
  EXPECT_EQ(core::ToJson(*fields.Get("enabled")), "true");
  EXPECT_EQ(core::ToJson(*fields.Get("name")), R"("camera")");
}

}  // namespace
}  // namespace ww::world
