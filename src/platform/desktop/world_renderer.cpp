// Meshes and pictures are uploaded once and kept while the world still holds them; each frame
// sets the uniforms of each surface and draws its sub-mesh. Colours leave the shaders
// premultiplied, as the canvas's blending takes them.
#include "platform/desktop/world_renderer.h"

#include "platform/desktop/gl_program.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <utility>

namespace ww::desktop {
namespace {

// Draw walks the active cameras; DrawCamera splits the drawn renderers into opaque and blended
// sub-meshes, and DrawSurface sets uniforms and issues one indexed draw call for each. MeshFor and
// TextureFor fill two caches on first use and mark what they hand out; ReleaseUnused, run after
// the last camera, drops the entries left without a mark. Init has to succeed first, since it
// links both programs and makes the white texture that stands in for absent pictures. The GL
// context must be current throughout, destruction included.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec4 boneIndex;
layout(location = 4) in vec4 boneWeight;
uniform mat4 viewProjection;
uniform mat4 model;
uniform mat4 boneMatrices[32];
out vec3 vNormal;
out vec2 vUv;
void main() {
  mat4 skin = boneMatrices[int(boneIndex.x)] * boneWeight.x + boneMatrices[int(boneIndex.y)] * boneWeight.y +
              boneMatrices[int(boneIndex.z)] * boneWeight.z + boneMatrices[int(boneIndex.w)] * boneWeight.w;
  mat4 toWorld = model * skin;
  gl_Position = viewProjection * (toWorld * vec4(position, 1.0));
  vNormal = mat3(toWorld) * normal;
  vUv = uv;
}
)";

// Interpolation and scaling change a normal's length, so it is normalized per fragment.
// lightDirection points the way the light travels, hence the minus: normal (0, 1, 0) under
// direction (0, -1, 0) gives diffuse 1, and a surface turned away is held at 0. Emission ignores
// the light but is still multiplied by alpha, so a fully clear surface adds nothing.
constexpr const char* kLitFragmentShader = R"(
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D image;
uniform vec4 tint;
uniform vec3 emission;
uniform vec3 lightDirection;
uniform vec3 lightColor;
uniform vec3 ambient;
out vec4 fragment;
void main() {
  vec4 base = texture(image, vUv) * tint;
  float diffuse = max(dot(normalize(vNormal), -lightDirection), 0.0);
  vec3 rgb = base.rgb * (ambient + lightColor * diffuse) + emission;
  fragment = vec4(rgb * base.a, base.a);
}
)";

// A photo under a white tint keeps its colours: no light, no shade.
constexpr const char* kUnlitFragmentShader = R"(
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D image;
uniform vec4 tint;
uniform vec3 emission;
out vec4 fragment;
void main() {
  vec4 base = texture(image, vUv) * tint;
  fragment = vec4((base.rgb + emission) * base.a, base.a);
}
)";

// The field order and float counts must agree with the offsets and sizes in MeshFor and with the
// shader's locations 0 to 4. Bone indices are floats here because they travel as float attributes;
// the shader turns them back into integers.
struct Vertex {
  float position[3];
  float normal[3];
  float uv[2];
  float boneIndex[4];
  float boneWeight[4];
};

std::vector<Vertex> Interleaved(const world::Mesh& mesh) {
  // Value-initialized, so where normals or uvs are shorter than positions the remaining vertices
  // keep zeros.
  std::vector<Vertex> vertices(mesh.VertexCount());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    Vertex& v = vertices[i];
    std::copy_n(glm::value_ptr(mesh.positions[i]), 3, v.position);
    if (i < mesh.normals.size()) std::copy_n(glm::value_ptr(mesh.normals[i]), 3, v.normal);
    if (i < mesh.uvs.size()) std::copy_n(glm::value_ptr(mesh.uvs[i]), 2, v.uv);
    // A mesh without skin hangs on bone 0 with full weight. DrawSurface uploads an identity there
    // for a plain renderer, so the shader's skin matrix becomes the identity and only the model
    // matrix moves the vertex.
    const glm::vec4 bones = mesh.Skinned() ? glm::vec4(mesh.boneIndices[i]) : glm::vec4(0);
    const glm::vec4 weights = mesh.Skinned() ? mesh.boneWeights[i] : glm::vec4(1, 0, 0, 0);
    std::copy_n(glm::value_ptr(bones), 4, v.boneIndex);
    std::copy_n(glm::value_ptr(weights), 4, v.boneWeight);
  }
  return vertices;
}

// Frees what this frame did not use and clears the marks of the rest.
template <class Map, class Free>
void Sweep(Map& map, Free free) {
  for (auto it = map.begin(); it != map.end();) {
    // The exchange reads the mark and clears it in one step, so an entry survives only if it is
    // used again before the next sweep.
    if (std::exchange(it->second.used, false)) {
      ++it;
    } else {
      free(it->second);
      // erase returns the following entry, which keeps the loop valid; the GL names must be freed
      // before the entry holding them is gone.
      it = map.erase(it);
    }
  }
}

glm::vec3 Rgb(const core::Color& color, float scale = 1) {
  return glm::vec3(color.r, color.g, color.b) * scale;
}

}  // namespace

WorldRenderer::~WorldRenderer() {
  for (const auto& [key, mesh] : meshes_) FreeMesh(mesh);
  for (auto& [key, picture] : pictures_) gl_.DeleteTextures(1, &picture.texture);
  // These names stay 0 when Init failed or was not run.
  if (white_) gl_.DeleteTextures(1, &white_);
  for (const Program* program : {&lit_, &unlit_}) {
    if (program->id) gl_.DeleteProgram(program->id);
  }
}

bool WorldRenderer::Link(Program& program, bool gles, const char* fragmentSource) {
  program.id = BuildProgram(gl_, gles, kVertexShader, fragmentSource, log_);
  // The id is 0 after a failure, which is what Draw tests before it uses either program.
  if (!program.id) return false;
  // A uniform the shader lacks gets location -1, as the light ones do in the unlit program; GL
  // ignores writes to -1.
  const auto at = [&](const char* name) { return gl_.GetUniformLocation(program.id, name); };
  program.viewProjection = at("viewProjection");
  program.model = at("model");
  program.bones = at("boneMatrices");
  program.tint = at("tint");
  program.emission = at("emission");
  program.lightDirection = at("lightDirection");
  program.lightColor = at("lightColor");
  program.ambient = at("ambient");
  // Uniform1i writes to the program in use, so this comes first. The sampler stays on unit 0 for
  // good, matching the unit DrawSurface activates.
  gl_.UseProgram(program.id);
  gl_.Uniform1i(at("image"), 0);
  return true;
}

bool WorldRenderer::Init(bool gles) {
  if (!Link(lit_, gles, kLitFragmentShader) || !Link(unlit_, gles, kUnlitFragmentShader)) return false;
  const std::uint8_t white[4] = {255, 255, 255, 255};
  gl_.GenTextures(1, &white_);
  gl_.BindTexture(GL_TEXTURE_2D, white_);
  // GL's default minifying filter expects mipmaps; without this the one-level texture would be
  // incomplete and not sample as white.
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  return true;
}

const WorldRenderer::GpuMesh& WorldRenderer::MeshFor(const std::shared_ptr<const world::Mesh>& mesh) {
  // The raw pointer is only the key; the weak owner tells whether it still means the same mesh.
  // Contents changed in place under the same pointer are not uploaded again, unlike pictures,
  // which carry a version.
  auto it = meshes_.find(mesh.get());
  if (it != meshes_.end() && it->second.owner.lock() != mesh) {
    // The address was reused by another mesh since.
    FreeMesh(it->second);
    meshes_.erase(it);
    it = meshes_.end();
  }
  if (it == meshes_.end()) {
    GpuMesh made{mesh};
    gl_.GenVertexArrays(1, &made.vertexArray);
    // The vertex array must be bound before the index buffer and attributes below, because it
    // records both; DrawSurface later binds it alone.
    gl_.BindVertexArray(made.vertexArray);
    gl_.GenBuffers(1, &made.vertexBuffer);
    gl_.GenBuffers(1, &made.indexBuffer);
    const std::vector<Vertex> vertices = Interleaved(*mesh);
    gl_.BindBuffer(GL_ARRAY_BUFFER, made.vertexBuffer);
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                   vertices.data(), GL_STATIC_DRAW);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, made.indexBuffer);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                   mesh->indices.data(), GL_STATIC_DRAW);
    const std::size_t offsets[] = {offsetof(Vertex, position), offsetof(Vertex, normal), offsetof(Vertex, uv),
                                   offsetof(Vertex, boneIndex), offsetof(Vertex, boneWeight)};
    const GLint sizes[] = {3, 3, 2, 4, 4};
    for (GLuint attribute = 0; attribute < 5; ++attribute) {
      // Each pointer call also captures the buffer bound to GL_ARRAY_BUFFER, so the vertex buffer
      // has to be bound by now.
      gl_.EnableVertexAttribArray(attribute);
      gl_.VertexAttribPointer(attribute, sizes[attribute], GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsets[attribute]));
    }
    it = meshes_.emplace(mesh.get(), made).first;
  }
  // Marks the entry for this frame's sweep. The returned reference stays valid while others are
  // inserted, as map nodes do not move, but not past the entry's removal.
  it->second.used = true;
  return it->second;
}

unsigned WorldRenderer::TextureFor(const std::shared_ptr<const core::Picture>& picture) {
  // The byte count must match exactly, so the upload cannot read past the pixels: a 2 by 3 picture
  // needs 24 bytes. Widening to size_t first keeps the product from overflowing int. A null, empty
  // or mismatched picture is drawn white, leaving the tint alone to colour the surface.
  const bool whole = picture && picture->width > 0 && picture->height > 0 &&
                     picture->rgba.size() == static_cast<std::size_t>(picture->width) * picture->height * 4;
  if (!whole) return white_;
  auto it = pictures_.find(picture.get());
  // A new version under the same address means new pixels, so the texture is made afresh.
  if (it != pictures_.end() &&
      (it->second.owner.lock() != picture || it->second.version != picture->version)) {
    gl_.DeleteTextures(1, &it->second.texture);
    pictures_.erase(it);
    it = pictures_.end();
  }
  if (it == pictures_.end()) {
    GpuPicture made{picture, picture->version};
    gl_.GenTextures(1, &made.texture);
    gl_.BindTexture(GL_TEXTURE_2D, made.texture);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Without clamping, linear filtering would blend in texels from the opposite edge at the
    // picture's border.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->width, picture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   picture->rgba.data());
    it = pictures_.emplace(picture.get(), made).first;
  }
  it->second.used = true;
  return it->second.texture;
}

void WorldRenderer::FreeMesh(const GpuMesh& mesh) const {
  gl_.DeleteBuffers(1, &mesh.vertexBuffer);
  gl_.DeleteBuffers(1, &mesh.indexBuffer);
  gl_.DeleteVertexArrays(1, &mesh.vertexArray);
}

// Being undrawn for one frame is enough to lose the GPU copy; a hidden mesh is uploaded again when
// it returns.
void WorldRenderer::ReleaseUnused() {
  Sweep(meshes_, [this](const GpuMesh& mesh) { FreeMesh(mesh); });
  Sweep(pictures_, [this](const GpuPicture& picture) { gl_.DeleteTextures(1, &picture.texture); });
}

void WorldRenderer::Draw(const world::World& world, int framebufferHeight, const Letterbox& letterbox) {
  if (!lit_.id || !unlit_.id) return;
  for (const world::Camera* camera : world.cameras()) {
    if (camera->ActiveAndEnabled()) DrawCamera(world, *camera, framebufferHeight, letterbox);
  }
  // Runs after all cameras, so something seen by just one of them keeps its mark.
  ReleaseUnused();
  gl_.DepthMask(GL_TRUE);
  gl_.Disable(GL_DEPTH_TEST);
  gl_.Disable(GL_CULL_FACE);
  gl_.Disable(GL_SCISSOR_TEST);
  gl_.Enable(GL_BLEND);
  gl_.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void WorldRenderer::DrawCamera(const world::World& world, const world::Camera& camera, int framebufferHeight,
                               const Letterbox& box) {
  const world::CanvasRect rect = camera.ViewportOnCanvas();
  // Canvas units are scaled to framebuffer pixels and shifted by the letterbox's corner; the casts
  // cut off fractions.
  const int left = box.x + static_cast<int>(rect.left * box.scale);
  const int top = box.y + static_cast<int>(rect.top * box.scale);
  const int width = static_cast<int>(rect.width * box.scale);
  const int height = static_cast<int>(rect.height * box.scale);
  // GL counts rows from the bottom, the canvas from the top. With a framebuffer 1080 high, top 100
  // and height 400, the viewport starts at 1080 - 100 - 400 = 580.
  gl_.Viewport(left, framebufferHeight - top - height, width, height);
  gl_.Scissor(left, framebufferHeight - top - height, width, height);
  // Clear ignores the viewport but obeys the scissor, so this confines it to the camera's own
  // rectangle. It also obeys the depth mask, which the previous camera left off. Colour is not
  // cleared, so what is already there shows behind the world.
  gl_.Enable(GL_SCISSOR_TEST);
  gl_.DepthMask(GL_TRUE);
  gl_.Clear(GL_DEPTH_BUFFER_BIT);

  const glm::mat4 view = camera.ViewMatrix();
  const glm::mat4 viewProjection = camera.ProjectionMatrix() * view;
  std::vector<Surface> opaque, blended;
  for (const world::MeshRenderer* renderer : world.renderers()) {
    if (!renderer->Drawn()) continue;
    // Depth is taken at the node's position, so a renderer's sub-meshes share one value, and the
    // stable sort keeps them in index order.
    const float depth = (view * glm::vec4(renderer->node().Position(), 1)).z;
    // A mesh without sub-meshes still yields one surface, which DrawSurface draws with all its
    // indices.
    const std::size_t count = std::max<std::size_t>(renderer->mesh->subMeshes.size(), 1);
    for (std::size_t sub = 0; sub < count; ++sub) {
      const world::Material* material = renderer->MaterialFor(sub);
      if (!material) continue;
      (material->Transparent() ? blended : opaque).push_back(Surface{renderer, sub, material, depth});
    }
  }
  // Far to near: more negative view depths are farther.
  std::stable_sort(blended.begin(), blended.end(),
                   [](const Surface& a, const Surface& b) { return a.depth < b.depth; });
  gl_.Enable(GL_DEPTH_TEST);
  gl_.DepthFunc(GL_LESS);
  gl_.Enable(GL_CULL_FACE);
  gl_.CullFace(GL_BACK);
  gl_.Disable(GL_BLEND);
  for (const Surface& surface : opaque) DrawSurface(surface, viewProjection, world);
  gl_.Enable(GL_BLEND);
  gl_.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Blended surfaces are still tested against the opaque depth but write none, so they do not hide
  // one another.
  gl_.DepthMask(GL_FALSE);
  for (const Surface& surface : blended) DrawSurface(surface, viewProjection, world);
}

void WorldRenderer::DrawSurface(const Surface& surface, const glm::mat4& viewProjection,
                                const world::World& world) {
  const Program& program = surface.material->lit ? lit_ : unlit_;
  gl_.UseProgram(program.id);
  gl_.UniformMatrix4fv(program.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  const glm::mat4 model = surface.renderer->node().WorldMatrix();
  gl_.UniformMatrix4fv(program.model, 1, GL_FALSE, glm::value_ptr(model));
  // The uploaded array holds at least one matrix, so bone 0 exists for plain renderers and for
  // skinned ones without bones. A list of 40 is cut to 32, the size of the shader's array.
  std::vector<glm::mat4> bones{glm::mat4(1)};
  if (const auto* skinned = dynamic_cast<const world::SkinnedMeshRenderer*>(surface.renderer)) {
    bones = skinned->BoneMatrices();
    bones.resize(std::clamp<std::size_t>(bones.size(), 1, kMaxBones), glm::mat4(1));
  }
  gl_.UniformMatrix4fv(program.bones, static_cast<GLsizei>(bones.size()), GL_FALSE, glm::value_ptr(bones[0]));
  const core::Color& tint = surface.material->color;
  gl_.Uniform4f(program.tint, tint.r, tint.g, tint.b, tint.a);
  const glm::vec3 emission = Rgb(surface.material->emission);
  gl_.Uniform3f(program.emission, emission.r, emission.g, emission.b);
  if (surface.material->lit) {
    // Only the first active light counts. With none the colour is black, so the default direction
    // has no effect and ambient remains.
    glm::vec3 direction(0, -1, 0), color(0);
    for (const world::Light* light : world.lights()) {
      if (!light->ActiveAndEnabled()) continue;
      direction = light->Direction();
      color = Rgb(light->color, light->intensity);
      break;
    }
    gl_.Uniform3f(program.lightDirection, direction.x, direction.y, direction.z);
    gl_.Uniform3f(program.lightColor, color.r, color.g, color.b);
    const glm::vec3 ambient = Rgb(world.ambient);
    gl_.Uniform3f(program.ambient, ambient.r, ambient.g, ambient.b);
  }
  // The unit is chosen before TextureFor runs, because an upload there binds its texture to the
  // active unit.
  gl_.ActiveTexture(GL_TEXTURE0);
  gl_.BindTexture(GL_TEXTURE_2D, TextureFor(surface.material->picture));
  const world::Mesh& mesh = *surface.renderer->mesh;
  const GpuMesh& gpu = MeshFor(surface.renderer->mesh);
  gl_.BindVertexArray(gpu.vertexArray);
  const world::SubMesh whole{0, static_cast<std::uint32_t>(mesh.indices.size())};
  const world::SubMesh& part = mesh.subMeshes.empty() ? whole : mesh.subMeshes[surface.subMesh];
  // With a buffer bound the last argument is a byte offset: firstIndex 300 becomes 1200, at 4
  // bytes an index.
  gl_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(part.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(part.firstIndex) * 4));
}

}  // namespace ww::desktop
