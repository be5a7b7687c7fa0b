// Building the frame's triangles; a new command starts only where texture or clip changes.
#include "platform/desktop/draw_list.h"

#include <algorithm>
#include <cmath>

namespace ww::desktop {

// Painters set a texture and a clip and then add polygons, which Fan turns into vertices, indices
// and a growing index count on the current command. Begin decides whether that command can go on
// or a new one must start, so the order of drawing is kept and neighbours with equal state share a
// command. Clear resets the clip and texture along with the geometry, so both have to be set again
// after it.
ClipRect ClipRect::Intersect(const ClipRect& other) const {
  return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
          std::min(bottom, other.bottom)};
}

// Channels are clamped before scaling, so none can spill into its neighbour's byte. {1, 0.5, 0, 1}
// gives 255, 128, 0 and 255, packed as 0xff0080ff.
std::uint32_t PackColor(const ui::Color& color) {
  const auto byte = [](float channel) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255));
  };
  return byte(color.r) | byte(color.g) << 8 | byte(color.b) << 16 | byte(color.a) << 24;
}

void DrawList::Clear() {
  vertices_.clear();
  indices_.clear();
  commands_.clear();
  pictures_.clear();
  clip_.reset();
  background_ = {0, 0, 0, 1};
  texture_ = {};
}

// Compares the bounding box of the points, so a slanted shape may be kept though it misses the
// area; merely touching an edge counts as outside. Needs at least one point, which Fan checks
// before calling.
bool DrawList::Visible(std::span<const ui::Vec2> points) const {
  ClipRect bounds{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const ui::Vec2& p : points) {
    bounds = {std::min(bounds.left, p.x), std::min(bounds.top, p.y), std::max(bounds.right, p.x),
              std::max(bounds.bottom, p.y)};
  }
  const ClipRect area = clip_ ? *clip_ : ClipRect{0, 0, ui::kCanvasWidth, ui::kCanvasHeight};
  return bounds.right > area.left && bounds.left < area.right && bounds.bottom > area.top &&
         bounds.top < area.bottom;
}

TextureRef DrawList::PictureTexture(const std::shared_ptr<const ui::Picture>& picture) {
  // A picture used twice in a frame gets the same index, so its draws can share a command. Indices
  // start again from 0 after Clear.
  auto it = std::find(pictures_.begin(), pictures_.end(), picture);
  if (it == pictures_.end()) it = pictures_.insert(pictures_.end(), picture);
  return {0, static_cast<int>(it - pictures_.begin())};
}

void DrawList::Begin() {
  if (!commands_.empty() && commands_.back().texture == texture_ && commands_.back().clip == clip_) return;
  if (!commands_.empty() && commands_.back().indexCount == 0) {
    commands_.back().texture = texture_;
    commands_.back().clip = clip_;
    return;
  }
  commands_.push_back({texture_, clip_, static_cast<std::uint32_t>(indices_.size()), 0});
}

void DrawList::Quad(const std::array<ui::Vec2, 4>& corners, const std::array<ui::Vec2, 4>& uvs,
                    std::uint32_t rgba) {
  Fan(corners, uvs, rgba);
}

void DrawList::Fan(std::span<const ui::Vec2> points, std::span<const ui::Vec2> uvs, std::uint32_t rgba) {
  // The point count is tested first because Visible reads points[0]. A colour with zero alpha is
  // dropped here as well.
  if (points.size() < 3 || uvs.size() != points.size() || (rgba >> 24) == 0 || !Visible(points)) return;
  if (clip_ && clip_->Empty()) return;
  Begin();
  // Taken before the vertices are added. With base 8, four points give the triangles 8, 9, 10 and
  // 8, 10, 11, so the command grows by (4 - 2) * 3 = 6 indices.
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    vertices_.push_back({points[i].x, points[i].y, uvs[i].x, uvs[i].y, rgba});
  }
  for (std::uint32_t i = 1; i + 1 < points.size(); ++i) {
    indices_.insert(indices_.end(), {base, base + i, base + i + 1});
  }
  commands_.back().indexCount += static_cast<std::uint32_t>((points.size() - 2) * 3);
}

}  // namespace ww::desktop
