// Glyph bitmaps rasterised by FreeType at the pixel size they are shown at, kept in the atlas.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/desktop/atlas.h"
#include "platform/shaping/font_set.h"

namespace ww::desktop {

struct GlyphImage {
  AtlasRegion region;
  int left = 0;       // pixels from the pen to the bitmap's left edge
  int top = 0;        // pixels from the baseline up to the bitmap's top edge
  bool blank = true;  // nothing to draw (a space, or a glyph that did not fit)
};

class GlyphCache {
 public:
  static constexpr int kMaxPixelSize = 320;

  GlyphCache(shaping::FontSet& fonts, Atlas& atlas) : fonts_(fonts), atlas_(atlas) {}

  // pixelSize is clamped to 1 … kMaxPixelSize; larger text is drawn scaled up. A glyph that finds
  // no room in the atlas comes back blank until the next Refresh.
  GlyphImage Get(int face, std::uint32_t glyph, int pixelSize);
  // Between frames: when the atlas ran full (or nearly), empties it and forgets every glyph, so
  // that the glyphs still shown are rasterised again.
  void Refresh();

 private:
  GlyphImage Rasterise(int face, std::uint32_t glyph, int pixelSize);

  shaping::FontSet& fonts_;
  Atlas& atlas_;
  std::unordered_map<std::uint64_t, GlyphImage> glyphs_;
  bool full_ = false;
};

}  // namespace ww::desktop
