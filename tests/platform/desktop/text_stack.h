// The desktop's sprite and text drawing stack wired as the front end wires it, for the tests of
// what is drawn and typed on top of it.
#pragma once

#include "platform/core/log.h"
#include "platform/desktop/atlas.h"
#include "platform/desktop/glyph_cache.h"
#include "platform/desktop/sprite_sheet.h"
#include "platform/desktop/text_painter.h"
#include "platform/shaping/font_set.h"
#include "platform/shaping/text_shaper.h"

namespace ww::desktop {

struct TextStack {
  explicit TextStack(const core::Log& log)
      : fonts(log),
        shaper(fonts),
        glyphs(fonts, atlas),
        sprites(atlas, log),
        text(shaper, glyphs, sprites, atlas.pageSize()) {}

  Atlas atlas;
  shaping::FontSet fonts;
  shaping::TextShaper shaper;
  GlyphCache glyphs;
  SpriteSheet sprites;
  TextPainter text;
};

}  // namespace ww::desktop
