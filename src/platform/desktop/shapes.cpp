// Geometry of stretched, sliced and filled sprites.
#include "platform/desktop/shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace ww::desktop {
namespace {

// Turns sprites into quads and fans for a DrawList. Shapes are worked out in the rect's local
// space, where texture coordinates follow from a point's relative position, and the transform is
// applied to the points last, so rotation or scaling does not disturb the texture. CoverUv,
// FitAspect and SpriteUv just compute rects to pass to the drawing functions. Rects without area
// draw nothing.
ui::Vec2 UvAt(LocalRect rect, UvRect uv, ui::Vec2 p) {
  const float tx = rect.width != 0 ? (p.x - rect.x) / rect.width : 0;
  const float ty = rect.height != 0 ? (p.y - rect.y) / rect.height : 0;
  return {uv.u0 + (uv.u1 - uv.u0) * tx, uv.v0 + (uv.v1 - uv.v0) * ty};
}

// Where the ray from the centre at angle (0 up, growing clockwise) leaves the rect.
ui::Vec2 EdgePoint(LocalRect rect, float angle) {
  const ui::Vec2 centre{rect.x + rect.width / 2, rect.y + rect.height / 2};
  const float dx = std::sin(angle), dy = -std::cos(angle);
  // The nearer of the two edges limits the ray. A direction almost parallel to an edge gets a huge
  // distance instead of a division by zero, so the other axis decides: in a 200 by 100 rect,
  // straight right gives 100 and lands on the right edge.
  const float sx = std::abs(dx) > 1e-6f ? (rect.width / 2) / std::abs(dx) : 1e30f;
  const float sy = std::abs(dy) > 1e-6f ? (rect.height / 2) / std::abs(dy) : 1e30f;
  const float s = std::min(sx, sy);
  return {centre.x + dx * s, centre.y + dy * s};
}

constexpr int kCirclePoints = 64;
constexpr int kCornerPoints = 8;

// The outline of the mask, clockwise from the top, as a convex polygon.
std::vector<ui::Vec2> MaskOutline(LocalRect rect, Mask mask, float radius) {
  std::vector<ui::Vec2> outline;
  const float pi = std::numbers::pi_v<float>;
  if (mask == Mask::Circle) {
    const ui::Vec2 centre{rect.x + rect.width / 2, rect.y + rect.height / 2};
    for (int i = 0; i < kCirclePoints; ++i) {
      const float angle = 2 * pi * static_cast<float>(i) / kCirclePoints;
      outline.push_back(
          {centre.x + std::sin(angle) * rect.width / 2, centre.y - std::cos(angle) * rect.height / 2});
    }
    return outline;
  }
  // At most half the shorter side, so that arcs do not overlap: a radius of 30 in a 100 by 40 rect
  // becomes 20.
  radius = std::clamp(radius, 0.0f, std::min(rect.width, rect.height) / 2);
  // Corner centres from the top right, clockwise, each with the angle its arc starts at.
  const ui::Vec2 corners[4] = {{rect.Right() - radius, rect.y + radius},
                               {rect.Right() - radius, rect.Bottom() - radius},
                               {rect.x + radius, rect.Bottom() - radius},
                               {rect.x + radius, rect.y + radius}};
  for (int corner = 0; corner < 4; ++corner) {
    // Both ends of the arc are included, so consecutive corners are joined by the straight sides.
    // With radius 0 the nine points of a corner coincide and the outline is the plain rect.
    for (int i = 0; i <= kCornerPoints; ++i) {
      const float angle = pi / 2 * (static_cast<float>(corner) + static_cast<float>(i) / kCornerPoints);
      outline.push_back(
          {corners[corner].x + std::sin(angle) * radius, corners[corner].y - std::cos(angle) * radius});
    }
  }
  return outline;
}

}  // namespace

// Crops the picture evenly on two sides so that it fills the rect undistorted. In a square rect, a
// 200 by 100 picture gives shown = 0.5 and u from 0.25 to 0.75; a 100 by 200 one gives shown = 2
// and v from 0.25 to 0.75.
UvRect CoverUv(LocalRect rect, float width, float height) {
  if (rect.width <= 0 || rect.height <= 0 || width <= 0 || height <= 0) return {};
  const float shown = (rect.width / rect.height) / (width / height);  // of the picture's width
  if (shown < 1) return {(1 - shown) / 2, 0, (1 + shown) / 2, 1};
  return {0, (1 - 1 / shown) / 2, 1, (1 + 1 / shown) / 2};
}

void DrawMasked(DrawList& list, const ui::Affine& transform, LocalRect rect, UvRect uv, Mask mask,
                float radius, std::uint32_t rgba) {
  if (rect.width <= 0 || rect.height <= 0) return;
  std::vector<ui::Vec2> points, uvs;
  for (const ui::Vec2& p : MaskOutline(rect, mask, radius)) {
    points.push_back(transform.Apply(p));
    uvs.push_back(UvAt(rect, uv, p));
  }
  list.Fan(points, uvs, rgba);
}

UvRect SpriteUv(const Sprite& sprite, int pageSize) {
  // Half a texel in from the edge, so that a sprite stretched far never blends in the atlas's
  // transparent padding.
  const float size = static_cast<float>(pageSize);
  const AtlasRegion& r = sprite.region;
  return {(r.x + 0.5f) / size, (r.y + 0.5f) / size, (r.x + r.width - 0.5f) / size,
          (r.y + r.height - 0.5f) / size};
}

// The counterpart of CoverUv: shrinks the rect instead of cropping the picture. A square picture
// in a 200 by 100 rect becomes 100 by 100, moved 50 to the right. Sizes that are not positive
// return the rect unchanged.
LocalRect FitAspect(LocalRect rect, float width, float height) {
  if (width <= 0 || height <= 0 || rect.width <= 0 || rect.height <= 0) return rect;
  const float scale = std::min(rect.width / width, rect.height / height);
  const float w = width * scale, h = height * scale;
  return {rect.x + (rect.width - w) / 2, rect.y + (rect.height - h) / 2, w, h};
}

void DrawRect(DrawList& list, const ui::Affine& transform, LocalRect rect, UvRect uv, std::uint32_t rgba) {
  if (rect.width <= 0 || rect.height <= 0) return;
  list.Quad({transform.Apply({rect.x, rect.y}), transform.Apply({rect.Right(), rect.y}),
             transform.Apply({rect.Right(), rect.Bottom()}), transform.Apply({rect.x, rect.Bottom()})},
            {ui::Vec2{uv.u0, uv.v0}, {uv.u1, uv.v0}, {uv.u1, uv.v1}, {uv.u0, uv.v1}}, rgba);
}

void DrawSliced(DrawList& list, const ui::Affine& transform, LocalRect rect, const Sprite& sprite,
                int pageSize, std::uint32_t rgba) {
  const UvRect uv = SpriteUv(sprite, pageSize);
  if (!sprite.Sliced()) return DrawRect(list, transform, rect, uv, rgba);
  const auto& [left, top, right, bottom] = sprite.border;
  // One factor serves both axes, so corners keep their proportions. Borders of 30 and 30 in a
  // width of 40 give 2/3: each is drawn 20 wide and no room is left for the middle column.
  const float shrink = std::min({1.0f, left + right > 0 ? rect.width / (left + right) : 1.0f,
                                 top + bottom > 0 ? rect.height / (top + bottom) : 1.0f});
  const float xs[4] = {rect.x, rect.x + left * shrink, rect.Right() - right * shrink, rect.Right()};
  const float ys[4] = {rect.y, rect.y + top * shrink, rect.Bottom() - bottom * shrink, rect.Bottom()};
  // The texture keeps the sprite's own border pixels whatever size the border is drawn at.
  const float du = 1.0f / static_cast<float>(pageSize);
  const float dv = du;
  const auto& pixels = sprite.borderPixels;
  // The border entries run left, top, right, bottom, so 0 and 2 belong to the columns and 1 and 3
  // to the rows.
  const float us[4] = {uv.u0, uv.u0 + pixels[0] * du, uv.u1 - pixels[2] * du, uv.u1};
  const float vs[4] = {uv.v0, uv.v0 + pixels[1] * dv, uv.v1 - pixels[3] * dv, uv.v1};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const LocalRect part{xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row]};
      DrawRect(list, transform, part, {us[column], vs[row], us[column + 1], vs[row + 1]}, rgba);
    }
  }
}

void DrawHorizontalFill(DrawList& list, const ui::Affine& transform, LocalRect rect, UvRect uv, float amount,
                        std::uint32_t rgba) {
  amount = std::clamp(amount, 0.0f, 1.0f);
  // Width and u range are cut by the same share, so the sprite is uncovered from the left, not
  // squeezed. An amount of 0 gives no width and DrawRect skips it.
  DrawRect(list, transform, {rect.x, rect.y, rect.width * amount, rect.height},
           {uv.u0, uv.v0, uv.u0 + (uv.u1 - uv.u0) * amount, uv.v1}, rgba);
}

void DrawRadialFill(DrawList& list, const ui::Affine& transform, LocalRect rect, UvRect uv, float amount,
                    std::uint32_t rgba) {
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount <= 0 || rect.width <= 0 || rect.height <= 0) return;
  const float end = amount * 2 * std::numbers::pi_v<float>;
  // The fan starts at the centre, which sees every edge point directly, so the shape stays correct
  // beyond half a turn. The second point is the middle of the top edge.
  std::vector<ui::Vec2> local{{rect.x + rect.width / 2, rect.y + rect.height / 2}, EdgePoint(rect, 0)};
  // The corners passed on the way, at the angles of the rect's diagonals.
  const float corner = std::atan2(rect.width, rect.height);
  const float corners[4] = {corner, std::numbers::pi_v<float> - corner, std::numbers::pi_v<float> + corner,
                            2 * std::numbers::pi_v<float> - corner};
  for (float angle : corners) {
    // Corners not yet reached are left out. At amount 0.5 the end angle is pi: the two right
    // corners are added, then the middle of the bottom edge closes the shape.
    if (angle < end) local.push_back(EdgePoint(rect, angle));
  }
  local.push_back(EdgePoint(rect, end));
  std::vector<ui::Vec2> points, uvs;
  for (const ui::Vec2& p : local) {
    points.push_back(transform.Apply(p));
    uvs.push_back(UvAt(rect, uv, p));
  }
  list.Fan(points, uvs, rgba);
}

}  // namespace ww::desktop
