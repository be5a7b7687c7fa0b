// Draws a scene's 3D world under its canvas: each camera that takes part into its viewport of the
// letterbox, opaque surfaces first with depth test and back faces culled, then the see-through
// ones back to front; one lean lit shader (a directional light and ambient, tint, emission) and an
// unlit one for faces, sheets and covers, both skinning by an array of bone matrices.
#pragma once

#include <glm/mat4x4.hpp>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/log.h"
#include "platform/desktop/gl_api.h"
#include "platform/desktop/letterbox.h"
#include "platform/world/world.h"

namespace ww::desktop {

class WorldRenderer {
 public:
  // A skinned mesh moves by at most this many bones.
  static constexpr int kMaxBones = 32;

  WorldRenderer(const GlApi& gl, const core::Log& log) : gl_(gl), log_(log) {}
  ~WorldRenderer();
  WorldRenderer(const WorldRenderer&) = delete;
  WorldRenderer& operator=(const WorldRenderer&) = delete;

  // Compiles the two programs; false (logged) when the context cannot.
  bool Init(bool gles);
  // Draws into the framebuffer bound now, which has a depth buffer; leaves depth test, culling
  // and blending as the canvas needs them (off, off, on).
  void Draw(const world::World& world, int framebufferHeight, const Letterbox& letterbox);

 private:
  struct Program {
    unsigned id = 0;
    int viewProjection = -1, model = -1, bones = -1, tint = -1, emission = -1;
    int lightDirection = -1, lightColor = -1, ambient = -1;
  };
  struct GpuMesh {
    std::weak_ptr<const world::Mesh> owner;
    unsigned vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    bool used = false;
  };
  struct GpuPicture {
    std::weak_ptr<const core::Picture> owner;
    std::uint64_t version = 0;
    unsigned texture = 0;
    bool used = false;
  };
  // One sub-mesh of one renderer, as a camera sees it.
  struct Surface {
    const world::MeshRenderer* renderer;
    std::size_t subMesh;
    const world::Material* material;
    float depth;  // along the camera's view, for drawing see-through surfaces far to near
  };

  bool Link(Program& program, bool gles, const char* fragment);
  void DrawCamera(const world::World& world, const world::Camera& camera, int framebufferHeight,
                  const Letterbox& letterbox);
  void DrawSurface(const Surface& surface, const glm::mat4& viewProjection, const world::World& world);
  const GpuMesh& MeshFor(const std::shared_ptr<const world::Mesh>& mesh);
  unsigned TextureFor(const std::shared_ptr<const core::Picture>& picture);
  void FreeMesh(const GpuMesh& mesh) const;
  void ReleaseUnused();

  const GlApi& gl_;
  const core::Log& log_;
  Program lit_;
  Program unlit_;
  unsigned white_ = 0;
  std::map<const world::Mesh*, GpuMesh> meshes_;
  std::map<const core::Picture*, GpuPicture> pictures_;
};

}  // namespace ww::desktop
