// Glyphs are rasterised at the size they cover on screen, so text is as sharp in a small window
// as in a large one; upright text lands on whole device pixels.
#include "platform/desktop/text_painter.h"

#include <cmath>
#include <cstring>

#include "platform/codec/utf8.h"

namespace ww::desktop {
namespace {

// Frames a layout may go unused before EndFrame can drop it.
constexpr std::uint64_t kKeepFrames = 300;

// The text followed by the raw bytes of the style numbers. A style field that affects layout has
// to be in here, or Cached would return a layout made for another style.
std::string Key(std::string_view markup, const shaping::TextStyle& style) {
  std::string key(markup);
  const float numbers[] = {style.fontSize, style.box.x, style.box.y, static_cast<float>(style.alignment),
                           style.wrap ? 1.0f : 0.0f};
  key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
  return key;
}

// Rounds to the nearest device pixel but stays in canvas units: 10.3 at 2 pixels per unit becomes
// 21 pixels, or 10.5.
float Snap(float value, float pixelsPerUnit) { return std::round(value * pixelsPerUnit) / pixelsPerUnit; }

}  // namespace

// The reference points into the cache, and EndFrame can erase the entry, so callers should ask
// again rather than keep it.
const shaping::TextLayout& TextPainter::Layout(std::string_view markup, const shaping::TextStyle& style) {
  return Cached(Key(markup, style), markup, false, style);
}

const shaping::TextLayout& TextPainter::LayoutPlain(std::string_view text, const shaping::TextStyle& style) {
  // The prefix keeps literal text apart from markup with the same characters, which is laid out
  // differently.
  return Cached("\x01" + Key(text, style), text, true, style);
}

const shaping::TextLayout& TextPainter::Cached(std::string key, std::string_view text, bool plain,
                                               const shaping::TextStyle& style) {
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    shaping::MarkedText marked;
    if (plain) {
      marked.text = codec::Decode(text);
      // One entry per code point, all marked as having no palette colour, so tags in plain text
      // are never parsed.
      marked.colors.assign(marked.text.size(), shaping::MarkedText::kOwnColor);
    }
    shaping::TextLayout layout = plain ? shaper_.Layout(marked, style) : shaper_.Layout(text, style);
    it = cache_.emplace(std::move(key), Entry{std::move(layout), 0}).first;
  }
  it->second.lastUsed = frame_;
  return it->second.layout;
}

void TextPainter::EndFrame() {
  ++frame_;
  if (frame_ % 60 != 0) return;
  // Adding to lastUsed avoids an unsigned wrap in the first 300 frames. A layout last used in
  // frame 10 survives the sweep at 300 and goes at 360.
  std::erase_if(cache_, [this](const auto& entry) { return entry.second.lastUsed + kKeepFrames < frame_; });
}

void TextPainter::Draw(DrawList& list, const shaping::TextLayout& layout, const ui::Affine& transform,
                       LocalRect box, ui::Color color, float pixelsPerUnit) {
  // The square root of the determinant is the mean scale, unaffected by rotation: 2 across and 0.5
  // down gives 1.
  const float scale = std::sqrt(std::abs(transform.a * transform.d - transform.b * transform.c));
  const bool upright = std::abs(transform.b) < 1e-4f && std::abs(transform.c) < 1e-4f && transform.a > 0;
  const int pixelSize = static_cast<int>(std::lround(layout.fontSize * scale * pixelsPerUnit));
  if (pixelSize <= 0) return;
  // Larger text reuses the biggest bitmap, stretched through unit below.
  const int rasterSize = std::min(pixelSize, GlyphCache::kMaxPixelSize);
  // Local units per bitmap pixel.
  const float unit = layout.fontSize / static_cast<float>(rasterSize);
  // Snapping only makes sense when one bitmap pixel covers exactly one device pixel, which rules
  // out rotated, skewed and capped text.
  const bool pixelExact = upright && rasterSize == pixelSize;
  list.SetTexture({0, -1});
  for (const shaping::PlacedGlyph& glyph : layout.glyphs) {
    ui::Color tint = color;
    if (glyph.color >= 0 && static_cast<std::size_t>(glyph.color) < layout.palette.size()) {
      tint = layout.palette[static_cast<std::size_t>(glyph.color)];
      // Palette colours replace the tint but keep its alpha, so coloured words fade along with the
      // rest.
      tint.a *= color.a;
    }
    const std::uint32_t rgba = PackColor(tint);
    if (glyph.face < 0) {
      DrawBox(list, glyph, transform, box, layout.fontSize, rgba);
      continue;
    }
    const GlyphImage image = glyphs_.Get(glyph.face, glyph.glyph, rasterSize);
    if (image.blank) continue;
    const float size = static_cast<float>(pageSize_);
    const AtlasRegion& r = image.region;
    list.SetTexture({r.page, -1});
    const UvRect uv{r.x / size, r.y / size, (r.x + r.width) / size, (r.y + r.height) / size};
    const ui::Vec2 pen{box.x + glyph.origin.x, box.y + glyph.origin.y};
    if (pixelExact) {
      // The pen is transformed first and then snapped, and the bitmap offsets are added in device
      // pixels. The quad is therefore already in canvas space and is drawn with the identity
      // transform.
      const ui::Vec2 at = transform.Apply(pen);
      const float pixel = 1 / pixelsPerUnit;
      const LocalRect quad{Snap(at.x, pixelsPerUnit) + image.left * pixel,
                           Snap(at.y, pixelsPerUnit) - image.top * pixel, r.width * pixel, r.height * pixel};
      DrawRect(list, ui::Affine{}, quad, uv, rgba);
    } else {
      // Here the quad stays in local units and the transform places it. top is subtracted because
      // it measures upwards from the baseline while y points down.
      const LocalRect quad{pen.x + image.left * unit, pen.y - image.top * unit, r.width * unit,
                           r.height * unit};
      DrawRect(list, transform, quad, uv, rgba);
    }
  }
}

void TextPainter::DrawBox(DrawList& list, const shaping::PlacedGlyph& glyph, const ui::Affine& transform,
                          LocalRect box, float fontSize, std::uint32_t rgba) {
  const Sprite& sprite = sprites_.Get("glyphBox");
  list.SetTexture({sprite.region.page, -1});
  // The box stands on the baseline: at font size 20 it starts 1.6 right of the origin and is 8.8
  // wide and 14 high.
  const LocalRect rect{box.x + glyph.origin.x + 0.08f * fontSize, box.y + glyph.origin.y - 0.7f * fontSize,
                       0.44f * fontSize, 0.7f * fontSize};
  DrawSliced(list, transform, rect, sprite, pageSize_, rgba);
}

}  // namespace ww::desktop
