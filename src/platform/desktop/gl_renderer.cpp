// Premultiplied alpha throughout: textures are stored premultiplied and the shader premultiplies
// the vertex colour, so tinted, faded and filtered edges blend without dark fringes.
#include "platform/desktop/gl_renderer.h"

#include "platform/desktop/gl_program.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ww::desktop {
namespace {

// Has no version line because BuildProgram puts the header in front. Locations 0 to 2 must match
// the attribute pointers set in Init, and canvasToClip carries the scale in xy and the offset in
// zw.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
uniform vec4 canvasToClip;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = vec4(position * canvasToClip.xy + canvasToClip.zw, 0.0, 1.0);
  vUv = uv;
  vColor = vec4(color.rgb * color.a, color.a);
}
)";

// Multiplying two premultiplied colours gives a premultiplied one: a white texel at half alpha
// (0.5, 0.5, 0.5, 0.5) times red at half alpha (0.5, 0, 0, 0.5) gives (0.25, 0, 0, 0.25).
constexpr const char* kFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D image;
out vec4 fragment;
void main() {
  fragment = texture(image, vUv) * vColor;
}
)";

// Works on a copy and leaves the picture itself straight. Adding 127 before the division rounds to
// nearest: 3 at alpha 128 is (384 + 127) / 255 = 2, where plain division would give 1.
std::vector<std::uint8_t> Premultiplied(const ui::Picture& picture) {
  std::vector<std::uint8_t> rgba(picture.rgba);
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const unsigned alpha = rgba[i + 3];
    for (std::size_t c = 0; c < 3; ++c)
      rgba[i + c] = static_cast<std::uint8_t>((rgba[i + c] * alpha + 127) / 255);
  }
  return rgba;
}

}  // namespace

GlRenderer::~GlRenderer() {
  // Without a program Init never got as far as making buffers, and Draw and Capture return before
  // they make textures, so there is nothing to delete.
  if (!program_) return;
  for (const auto& [picture, texture] : pictures_) gl_.DeleteTextures(1, &texture.texture);
  if (!pageTextures_.empty())
    gl_.DeleteTextures(static_cast<GLsizei>(pageTextures_.size()), pageTextures_.data());
  gl_.DeleteBuffers(1, &vertexBuffer_);
  gl_.DeleteBuffers(1, &indexBuffer_);
  gl_.DeleteVertexArrays(1, &vertexArray_);
  gl_.DeleteProgram(program_);
}

bool GlRenderer::Init(bool gles) {
  program_ = BuildProgram(gl_, gles, kVertexShader, kFragmentShader, log_);
  if (!program_) return false;
  transformLocation_ = gl_.GetUniformLocation(program_, "canvasToClip");
  gl_.UseProgram(program_);
  // Uniform1i writes to the program in use, so UseProgram has to come first; unit 0 is the one
  // Draw activates.
  gl_.Uniform1i(gl_.GetUniformLocation(program_, "image"), 0);
  gl_.GenVertexArrays(1, &vertexArray_);
  // The vertex array must be bound before the steps below, because it records the element buffer
  // and the attribute layout; Draw then binds it instead of describing the vertices again.
  gl_.BindVertexArray(vertexArray_);
  gl_.GenBuffers(1, &vertexBuffer_);
  gl_.GenBuffers(1, &indexBuffer_);
  // Each VertexAttribPointer call captures the array buffer bound at that moment, so this bind has
  // to precede them.
  gl_.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  gl_.EnableVertexAttribArray(0);
  gl_.EnableVertexAttribArray(1);
  gl_.EnableVertexAttribArray(2);
  gl_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, x)));
  gl_.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
  // GL_TRUE normalises the bytes, so a channel of 255 reaches the shader as 1.0.
  gl_.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, rgba)));
  return true;
}

// A null rgba only reserves storage, which is how Capture makes its target. The new texture stays
// bound on return, and the caller owns it.
unsigned GlRenderer::MakeTexture(int width, int height, const std::uint8_t* rgba) {
  unsigned texture = 0;
  gl_.GenTextures(1, &texture);
  gl_.BindTexture(GL_TEXTURE_2D, texture);
  // Only level 0 is uploaded, and the default minifying filter expects mipmaps; without this line
  // the texture would be incomplete and could not be sampled.
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Clamping keeps linear filtering at an edge from mixing in texels of the opposite edge.
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return texture;
}

// Texture i belongs to atlas page i. A page without a texture is uploaded whole; a known page
// sends just its changed rows, at full width.
void GlRenderer::UploadAtlas(Atlas& atlas) {
  const int size = atlas.pageSize();
  for (std::size_t page = 0; page < atlas.pages().size(); ++page) {
    const Atlas::Page& pixels = atlas.pages()[page];
    if (page == pageTextures_.size()) {
      pageTextures_.push_back(MakeTexture(size, size, pixels.rgba.data()));
    } else if (pixels.Dirty()) {
      gl_.BindTexture(GL_TEXTURE_2D, pageTextures_[page]);
      // With 2048-texel pages and dirty rows 100 up to 140, this sends 40 rows, starting at byte
      // 100 * 2048 * 4 = 819200.
      gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, pixels.dirtyTop, size, pixels.dirtyBottom - pixels.dirtyTop,
                        GL_RGBA, GL_UNSIGNED_BYTE,
                        pixels.rgba.data() + static_cast<std::size_t>(pixels.dirtyTop) * size * 4);
    }
    atlas.MarkUploaded(static_cast<int>(page));
  }
}

// Keeps one texture per picture of the current list by mark and sweep: all marks are cleared, the
// list's pictures set theirs, and textures left unmarked are deleted at the end.
void GlRenderer::UploadPictures(const DrawList& list) {
  for (auto& [key, texture] : pictures_) texture.used = false;
  for (const auto& picture : list.pictures()) {
    auto it = pictures_.find(picture.get());
    // The address may have been reused by another picture since: the weak owner tells.
    const bool stale = it != pictures_.end() &&
                       (it->second.owner.lock() != picture || it->second.version != picture->version);
    if (stale) {
      // The texture is deleted by hand because the map holds only its GL name; the iterator is
      // reset since erase invalidates it and the upload below tests it.
      gl_.DeleteTextures(1, &it->second.texture);
      pictures_.erase(it);
      it = pictures_.end();
    }
    if (it == pictures_.end()) {
      // The painters pass only whole pictures; a grey texel keeps any other from being read past its end.
      const bool whole =
          picture->width > 0 && picture->height > 0 &&
          picture->rgba.size() == static_cast<std::size_t>(picture->width) * picture->height * 4;
      const std::uint8_t grey[4] = {128, 128, 128, 255};
      const auto rgba = whole ? Premultiplied(*picture) : std::vector<std::uint8_t>(grey, grey + 4);
      const unsigned texture =
          whole ? MakeTexture(picture->width, picture->height, rgba.data()) : MakeTexture(1, 1, rgba.data());
      // The entry refers to the picture weakly, so the cache does not keep it alive, and the
      // version is stored to notice later changes to its pixels.
      it = pictures_.emplace(picture.get(), PictureTexture{picture, picture->version, texture, false}).first;
    }
    it->second.used = true;
  }
  // The predicate frees the GL texture while the entry still exists; erasing alone would leak it.
  std::erase_if(pictures_, [this](auto& entry) {
    if (!entry.second.used) gl_.DeleteTextures(1, &entry.second.texture);
    return !entry.second.used;
  });
}

// A picture index of 0 or more takes precedence over the atlas page. Both lookups throw for
// something not uploaded, so UploadAtlas and UploadPictures must have run for this list.
unsigned GlRenderer::TextureFor(const DrawList& list, const TextureRef& ref) const {
  if (ref.picture >= 0)
    return pictures_.at(list.pictures()[static_cast<std::size_t>(ref.picture)].get()).texture;
  return pageTextures_.at(static_cast<std::size_t>(ref.atlasPage));
}

void GlRenderer::ApplyClip(const std::optional<ClipRect>& clip, int framebufferHeight, const Letterbox& box) {
  // Without a clip the scissor still limits drawing to the canvas, which keeps shapes that
  // overhang it out of the bars.
  const ClipRect area = clip ? *clip : ClipRect{0, 0, ui::kCanvasWidth, ui::kCanvasHeight};
  // Left and top round down, right and bottom round up, so partly covered pixels are kept: at
  // scale 0.5, 101 to 205 becomes 50 to 103 before the box offset.
  const int left = box.x + static_cast<int>(std::floor(area.left * box.scale));
  const int top = box.y + static_cast<int>(std::floor(area.top * box.scale));
  const int right = box.x + static_cast<int>(std::ceil(area.right * box.scale));
  const int bottom = box.y + static_cast<int>(std::ceil(area.bottom * box.scale));
  // Scissor measures from the bottom edge: in a framebuffer 1080 high, a bottom of 300 becomes y =
  // 780. A negative size would be a GL error that leaves the previous clip in force, so an
  // inverted clip becomes empty instead.
  gl_.Scissor(left, framebufferHeight - bottom, std::max(0, right - left), std::max(0, bottom - top));
}

void GlRenderer::Draw(const DrawList& list, Atlas& atlas, int framebufferWidth, int framebufferHeight,
                      const Letterbox& box) {
  // The bars beside the canvas take the scene's backdrop colour, so a window of another shape
  // shows a wider scene rather than black edges.
  gl_.Viewport(0, 0, framebufferWidth, framebufferHeight);
  // Clear obeys the scissor test, so leaving it on would clear just the last clip's area.
  gl_.Disable(GL_SCISSOR_TEST);
  const ui::Color& background = list.background();
  gl_.ClearColor(background.r, background.g, background.b, 1);
  gl_.Clear(GL_COLOR_BUFFER_BIT);
  // The clear comes first, so even without a shader the window shows the background colour.
  if (!program_) return;
  // The hook runs before the canvas's viewport, program, buffers and blending are set, so its own
  // changes to those do not reach the canvas.
  if (underCanvas) underCanvas(framebufferHeight, box);
  UploadAtlas(atlas);
  UploadPictures(list);
  // The box counts from the top and GL from the bottom. For 1920 × 1201 the box has y = 60 and
  // height 1080, so the viewport starts at 1201 - 60 - 1080 = 61.
  gl_.Viewport(box.x, framebufferHeight - box.y - box.height, box.width, box.height);
  gl_.UseProgram(program_);
  // Maps the canvas to clip space and turns y upwards: the point (960, 270) becomes (960 * 2 /
  // 1920 - 1, 270 * -2 / 1080 + 1) = (0, 0.5).
  gl_.Uniform4f(transformLocation_, 2 / ui::kCanvasWidth, -2 / ui::kCanvasHeight, -1, 1);
  gl_.BindVertexArray(vertexArray_);
  gl_.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices().size() * sizeof(Vertex)),
                 list.vertices().data(), GL_STREAM_DRAW);
  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list.indices().size() * sizeof(std::uint32_t)),
                 list.indices().data(), GL_STREAM_DRAW);
  gl_.Enable(GL_BLEND);
  // The source factor is ONE because the shader's colour already contains its alpha; using the
  // source alpha here would apply it twice.
  gl_.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl_.Enable(GL_SCISSOR_TEST);
  gl_.ActiveTexture(GL_TEXTURE0);
  for (const DrawCommand& command : list.commands()) {
    // Skipped before the texture lookup, so an empty command needs no valid texture.
    if (command.indexCount == 0) continue;
    ApplyClip(command.clip, framebufferHeight, box);
    gl_.BindTexture(GL_TEXTURE_2D, TextureFor(list, command.texture));
    // With an element buffer bound, the last argument is a byte offset rather than an address:
    // index 6 starts at byte 24.
    gl_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<std::uintptr_t>(command.firstIndex) * 4));
  }
  gl_.Disable(GL_SCISSOR_TEST);
}

std::optional<Pixels> GlRenderer::Capture(const DrawList& list, Atlas& atlas, int width, int height) {
  if (!program_ || width <= 0 || height <= 0) return std::nullopt;
  const unsigned target = MakeTexture(width, height, nullptr);
  unsigned framebuffer = 0;
  gl_.GenFramebuffers(1, &framebuffer);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  unsigned depth = 0;
  gl_.GenRenderbuffers(1, &depth);
  gl_.BindRenderbuffer(GL_RENDERBUFFER, depth);
  gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  std::optional<Pixels> pixels;
  if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    // The letterbox is fitted to the capture's own size, so the picture does not depend on the
    // window's shape.
    Draw(list, atlas, width, height, Letterbox::Fit(width, height));
    pixels = Pixels{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl_.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels->rgba.data());
    // GL rows run bottom up.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Swaps row y with its mirror up to the middle: with five rows, 0 and 4 then 1 and 3 change
    // places, and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
      std::swap_ranges(pixels->rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                       pixels->rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                       pixels->rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
    }
  } else {
    log_.Line("renderer: no offscreen framebuffer for the capture");
  }
  // Binds the default framebuffer, not the one bound before the call, so a caller drawing into
  // another must bind it again. The cleanup serves both success and failure.
  gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl_.DeleteFramebuffers(1, &framebuffer);
  gl_.DeleteRenderbuffers(1, &depth);
  gl_.DeleteTextures(1, &target);
  return pixels;
}

}  // namespace ww::desktop
