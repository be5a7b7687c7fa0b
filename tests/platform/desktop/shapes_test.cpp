// Geometry of sprites in a rect: nine-slice borders keep their size (and shrink together when the
// rect is too small), fills cover the share they are asked for.
#include "platform/desktop/shapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ww::desktop {
namespace {

Sprite SlicedSprite() {
  Sprite sprite;
  sprite.region = {0, 10, 20, 96, 96};
  sprite.border = {16, 16, 16, 16};
  sprite.borderPixels = {32, 32, 32, 32};
  return sprite;
}

// The area of the triangles of a draw list.
float Area(const DrawList& list) {
  float area = 0;
  const auto& v = list.vertices();
  const auto& i = list.indices();
  for (std::size_t t = 0; t + 2 < i.size(); t += 3) {
    const Vertex &a = v[i[t]], &b = v[i[t + 1]], &c = v[i[t + 2]];
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
  }
  return area;
}

TEST(ShapesTest, NineSliceKeepsItsBordersAndShrinksThemInSmallRects) {
  struct Case {
    LocalRect rect;
    float innerLeft;  // x of the first inner column
    float innerTop;
    std::size_t quads;  // the middle column of a rect no wider than its borders has no width
  };
  for (const Case& c : {Case{{100, 100, 400, 100}, 116, 116, 9}, Case{{0, 0, 20, 40}, 10, 10, 6}}) {
    DrawList list;
    DrawSliced(list, ui::Affine{}, c.rect, SlicedSprite(), 2048, 0xffffffff);
    ASSERT_EQ(list.vertices().size(), 4 * c.quads);
    EXPECT_FLOAT_EQ(list.vertices()[1].x, c.innerLeft);
    EXPECT_FLOAT_EQ(list.vertices()[2].y, c.innerTop);
    EXPECT_FLOAT_EQ(Area(list), c.rect.width * c.rect.height);
    // The corner keeps the sprite's own 32 border pixels whatever size it is drawn at.
    EXPECT_NEAR((list.vertices()[1].u - list.vertices()[0].u) * 2048, 32, 0.01);
  }
}

TEST(ShapesTest, FillsCoverTheirShareOfTheRect) {
  const LocalRect square{0, 0, 200, 200};
  for (float amount : {0.0f, 0.125f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f}) {
    DrawList radial, horizontal;
    DrawRadialFill(radial, ui::Affine{}, square, {}, amount, 0xffffffff);
    DrawHorizontalFill(horizontal, ui::Affine{}, square, {}, amount, 0xffffffff);
    // A square's pie from twelve o'clock grows with the angle only at the eighths; 0.9 is checked
    // against the triangle it leaves out.
    const float expected =
        amount == 0.9f ? 40000 - 100 * 100 * std::tan(0.2f * 3.14159265f) / 2 : amount * 40000;
    EXPECT_NEAR(Area(radial), expected, 1) << amount;
    EXPECT_NEAR(Area(horizontal), amount * 40000, 0.01) << amount;
  }
}

TEST(ShapesTest, AQuarterPieLiesInTheTopRightQuarter) {
  DrawList list;
  DrawRadialFill(list, ui::Affine{}, {0, 0, 100, 100}, {0, 0, 1, 1}, 0.25f, 0xffffffff);
  for (const Vertex& v : list.vertices()) {
    EXPECT_GE(v.x, 50 - 1e-3);
    EXPECT_LE(v.y, 50 + 1e-3);
    EXPECT_FLOAT_EQ(v.u, v.x / 100);  // the picture stays where it is; only part of it shows
  }
}

TEST(ShapesTest, ShapesOutsideTheClipAreDropped) {
  DrawList list;
  list.SetClip(ClipRect{0, 0, 100, 100});
  DrawRect(list, ui::Affine{}, {150, 0, 40, 40}, {}, 0xffffffff);
  EXPECT_TRUE(list.vertices().empty());
  DrawRect(list, ui::Affine{}, {90, 0, 40, 40}, {}, 0xffffffff);
  ASSERT_EQ(list.commands().size(), 1u);
  EXPECT_EQ(list.commands()[0].clip, (ClipRect{0, 0, 100, 100}));
}

}  // namespace
}  // namespace ww::desktop

namespace ww::desktop {
namespace {

// A photo in a round or rounded frame stays inside the frame and fills it, cut at its own aspect.
TEST(ShapesTest, AMaskedPictureStaysInsideItsFrameAndCoversIt) {
  const LocalRect frame{0, 0, 200, 200};
  DrawList circle;
  DrawMasked(circle, {}, frame, {}, Mask::Circle, 0, 0xffffffff);
  for (const Vertex& v : circle.vertices()) EXPECT_LE(std::hypot(v.x - 100, v.y - 100), 100.01f);
  EXPECT_NEAR(Area(circle), 3.14159f * 100 * 100, 0.01f * 3.14159f * 100 * 100);
  DrawList rounded;
  DrawMasked(rounded, {}, frame, {}, Mask::RoundedSquare, 28, 0xffffffff);
  EXPECT_NEAR(Area(rounded), 200 * 200 - (4 - 3.14159f) * 28 * 28, 40);
  // A landscape picture in a square frame shows its middle: two thirds of its width.
  const UvRect uv = CoverUv(frame, 96, 64);
  EXPECT_NEAR(uv.u0, 1.0f / 6, 1e-4f);
  EXPECT_NEAR(uv.u1, 5.0f / 6, 1e-4f);
  EXPECT_EQ(uv.v0, 0);
  EXPECT_EQ(uv.v1, 1);
}

}  // namespace
}  // namespace ww::desktop
