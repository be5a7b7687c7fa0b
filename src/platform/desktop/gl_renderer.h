// Draws a draw list with OpenGL: one streamed vertex buffer, one shader, the atlas pages and the
// pictures as textures, clips as scissor rects; and reads a frame back for screenshots.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/log.h"
#include "platform/desktop/atlas.h"
#include "platform/desktop/draw_list.h"
#include "platform/desktop/gl_api.h"
#include "platform/desktop/letterbox.h"

namespace ww::desktop {

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // top row first
};

class GlRenderer {
 public:
  GlRenderer(const GlApi& gl, const core::Log& log) : gl_(gl), log_(log) {}
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Compiles the shader and makes the buffers; false (logged) when the context cannot.
  // gles picks the GLSL ES 3.00 dialect.
  bool Init(bool gles);

  // Drawn after the clear and before the canvas (the 3D world), given the framebuffer's height.
  std::function<void(int framebufferHeight, const Letterbox& letterbox)> underCanvas;

  // Clears the framebuffer bound now and draws list into the letterbox.
  void Draw(const DrawList& list, Atlas& atlas, int framebufferWidth, int framebufferHeight,
            const Letterbox& letterbox);
  // Draws into an offscreen framebuffer of that size, with a depth buffer, and reads it back; nullopt when
  // the driver cannot make one.
  std::optional<Pixels> Capture(const DrawList& list, Atlas& atlas, int width, int height);

 private:
  struct PictureTexture {
    std::weak_ptr<const ui::Picture> owner;
    std::uint64_t version = 0;
    unsigned texture = 0;
    bool used = false;
  };

  void UploadAtlas(Atlas& atlas);
  void UploadPictures(const DrawList& list);
  unsigned TextureFor(const DrawList& list, const TextureRef& ref) const;
  void ApplyClip(const std::optional<ClipRect>& clip, int framebufferHeight, const Letterbox& letterbox);
  unsigned MakeTexture(int width, int height, const std::uint8_t* rgba);

  const GlApi& gl_;
  const core::Log& log_;
  unsigned program_ = 0;
  int transformLocation_ = -1;
  unsigned vertexArray_ = 0;
  unsigned vertexBuffer_ = 0;
  unsigned indexBuffer_ = 0;
  std::vector<unsigned> pageTextures_;
  std::map<const ui::Picture*, PictureTexture> pictures_;
};

}  // namespace ww::desktop
