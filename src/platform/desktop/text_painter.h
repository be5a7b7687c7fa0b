// Draws laid-out text: glyph quads from the glyph cache, snapped to device pixels when the text
// is upright, with layouts kept between frames while their text does not change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/desktop/draw_list.h"
#include "platform/desktop/glyph_cache.h"
#include "platform/desktop/shapes.h"
#include "platform/desktop/sprite_sheet.h"
#include "platform/shaping/text_shaper.h"

namespace ww::desktop {

class TextPainter {
 public:
  TextPainter(shaping::TextShaper& shaper, GlyphCache& glyphs, const SpriteSheet& sprites, int pageSize)
      : shaper_(shaper), glyphs_(glyphs), sprites_(sprites), pageSize_(pageSize) {}

  const shaping::TextLayout& Layout(std::string_view markup, const shaping::TextStyle& style);
  // For typed text, where a tag is only what was typed.
  const shaping::TextLayout& LayoutPlain(std::string_view text, const shaping::TextStyle& style);
  // box is the rect the layout was made for, in the transform's local space; color is the text's
  // own colour, which colour tags override (keeping its alpha).
  void Draw(DrawList& list, const shaping::TextLayout& layout, const ui::Affine& transform, LocalRect box,
            ui::Color color, float pixelsPerUnit);
  // Forgets the layouts no frame asked for lately.
  void EndFrame();

 private:
  const shaping::TextLayout& Cached(std::string key, std::string_view text, bool plain,
                                    const shaping::TextStyle& style);

  struct Entry {
    shaping::TextLayout layout;
    std::uint64_t lastUsed = 0;
  };

  void DrawBox(DrawList& list, const shaping::PlacedGlyph& glyph, const ui::Affine& transform, LocalRect box,
               float fontSize, std::uint32_t rgba);

  shaping::TextShaper& shaper_;
  GlyphCache& glyphs_;
  const SpriteSheet& sprites_;
  int pageSize_;
  std::unordered_map<std::string, Entry> cache_;
  std::uint64_t frame_ = 0;
};

}  // namespace ww::desktop
