// One frame's drawing as textured, tinted triangles, grouped into commands by texture and clip.
// It knows nothing of OpenGL, so what the painters make can be checked without a window.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/widgets.h"

namespace ww::desktop {

struct Vertex {
  float x = 0, y = 0;               // canvas units
  float u = 0, v = 0;               // 0 … 1 over the texture
  std::uint32_t rgba = 0xffffffff;  // straight alpha, red in the lowest byte
};

// An atlas page, or one of the frame's pictures (DrawList::pictures).
struct TextureRef {
  int atlasPage = 0;
  int picture = -1;
  friend bool operator==(const TextureRef&, const TextureRef&) = default;
};

// Axis-aligned, in canvas units.
struct ClipRect {
  float left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const ClipRect&, const ClipRect&) = default;
  ClipRect Intersect(const ClipRect& other) const;
  bool Empty() const { return right <= left || bottom <= top; }
};

struct DrawCommand {
  TextureRef texture;
  std::optional<ClipRect> clip;
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

std::uint32_t PackColor(const ui::Color& color);

class DrawList {
 public:
  void Clear();
  // Applies to what is added next; primitives wholly outside the clip (or the canvas) are dropped.
  void SetClip(std::optional<ClipRect> clip) { clip_ = clip; }
  const std::optional<ClipRect>& clip() const { return clip_; }
  void SetTexture(TextureRef texture) { texture_ = texture; }
  // The reference to draw a picture with; the list holds the picture until the next Clear.
  TextureRef PictureTexture(const std::shared_ptr<const ui::Picture>& picture);

  // Corners and texture points go round: top left, top right, bottom right, bottom left.
  void Quad(const std::array<ui::Vec2, 4>& corners, const std::array<ui::Vec2, 4>& uvs, std::uint32_t rgba);
  // A convex polygon as a fan around its first point.
  void Fan(std::span<const ui::Vec2> points, std::span<const ui::Vec2> uvs, std::uint32_t rgba);

  const std::vector<Vertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  const std::vector<DrawCommand>& commands() const { return commands_; }
  const std::vector<std::shared_ptr<const ui::Picture>>& pictures() const { return pictures_; }
  // The colour the frame starts from. An opaque plain rect over the whole canvas, drawn first,
  // becomes this instead of triangles: a software rasteriser fills a screen of pixels per quad.
  const ui::Color& background() const { return background_; }
  void SetBackground(const ui::Color& color) { background_ = color; }

 private:
  bool Visible(std::span<const ui::Vec2> points) const;
  void Begin();

  std::vector<Vertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<DrawCommand> commands_;
  std::vector<std::shared_ptr<const ui::Picture>> pictures_;
  std::optional<ClipRect> clip_;
  TextureRef texture_;
  ui::Color background_{0, 0, 0, 1};
};

}  // namespace ww::desktop
