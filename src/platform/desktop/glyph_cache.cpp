// Light hinting snaps stems vertically only, so the unhinted advances of the layout still fit.
#include "platform/desktop/glyph_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <vector>

namespace ww::desktop {
namespace {

// Packs the glyph into the low 32 bits, the size from bit 32 and the face from bit 48. The clamped
// size needs at most nine bits, so it stays clear of the face: face 1, size 2, glyph 3 give
// 0x0001000200000003.
std::uint64_t Key(int face, std::uint32_t glyph, int pixelSize) {
  return (static_cast<std::uint64_t>(face) << 48) ^ (static_cast<std::uint64_t>(pixelSize) << 32) ^ glyph;
}

// Coverage as white with premultiplied alpha; FreeType gives 8-bit grey or 1-bit mono bitmaps.
std::vector<std::uint8_t> ToRgba(const FT_Bitmap& bitmap) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(bitmap.width) * bitmap.rows * 4);
  for (unsigned y = 0; y < bitmap.rows; ++y) {
    // Rows lie pitch bytes apart, which may exceed the width; pitch can be negative, hence the
    // signed arithmetic.
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    for (unsigned x = 0; x < bitmap.width; ++x) {
      const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
      // Mono rows hold eight pixels a byte, leftmost in the highest bit: x = 10 reads bit 5 of
      // byte 1.
      const std::uint8_t coverage = mono ? ((row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0) : row[x];
      std::fill_n(&rgba[(static_cast<std::size_t>(y) * bitmap.width + x) * 4], 4, coverage);
    }
  }
  return rgba;
}

}  // namespace

GlyphImage GlyphCache::Get(int face, std::uint32_t glyph, int pixelSize) {
  // Clamping before the key is made lets sizes 400 and 320 share one entry.
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  const std::uint64_t key = Key(face, glyph, pixelSize);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  const GlyphImage image = Rasterise(face, glyph, pixelSize);
  // Once the atlas has refused a glyph nothing more is stored, so a blank caused by lack of room
  // is not remembered as the glyph's image.
  if (!full_) glyphs_.emplace(key, image);
  return image;
}

void GlyphCache::Refresh() {
  if (!full_ && atlas_.Fullness() < 0.9f) return;
  // Atlas and map are emptied together, because cached regions would otherwise point at space
  // given to other glyphs; images obtained earlier become stale too.
  atlas_.Reset();
  glyphs_.clear();
  full_ = false;
}

GlyphImage GlyphCache::Rasterise(int face, std::uint32_t glyph, int pixelSize) {
  GlyphImage image;
  if (face < 0 || face >= fonts_.FaceCount()) return image;
  FT_Face raster = fonts_.RasterFace(face);
  if (FT_Set_Pixel_Sizes(raster, 0, static_cast<FT_UInt>(pixelSize)) != 0 ||
      FT_Load_Glyph(raster, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_RENDER) != 0) {
    return image;
  }
  const FT_GlyphSlot slot = raster->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  const bool drawable = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  // A space ends here as a blank image, which Get caches like any other.
  if (bitmap.width == 0 || bitmap.rows == 0 || !drawable) return image;
  const auto rgba = ToRgba(bitmap);
  const int width = static_cast<int>(bitmap.width);
  const auto region = atlas_.Add(width, static_cast<int>(bitmap.rows), rgba.data(), width * 4);
  if (!region) {
    full_ = true;
    return image;
  }
  image.region = *region;
  image.left = slot->bitmap_left;
  image.top = slot->bitmap_top;
  image.blank = false;
  return image;
}

}  // namespace ww::desktop
