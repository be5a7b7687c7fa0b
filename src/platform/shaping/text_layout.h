// A shaped, wrapped and aligned text: glyphs placed in a box, ready to be drawn or measured.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/shaping/text_markup.h"
#include "platform/ui/geometry.h"
#include "platform/ui/text_fit.h"

namespace ww::shaping {

struct TextStyle {
  float fontSize = 36;
  ui::Alignment alignment = ui::Alignment::Center;
  bool wrap = true;
  ui::Vec2 box{0, 0};  // the rect the text is placed in; its width is where lines wrap
};

struct PlacedGlyph {
  int face = -1;  // -1: no font has the character, and a box stands in for it
  std::uint32_t glyph = 0;
  ui::Vec2 origin;  // the pen on the baseline, from the box's top left
  float advance = 0;
  std::uint32_t cluster = 0;  // the first code point of the text the glyph draws
  std::int16_t color = MarkedText::kOwnColor;
  bool rightToLeft = false;
  std::uint32_t line = 0;  // index into TextLayout::lines
};

struct TextLine {
  std::uint32_t first = 0;  // code points [first, end) of the text, trailing break spaces excluded
  std::uint32_t end = 0;
  float left = 0;  // from the box's left edge
  float width = 0;
  float top = 0;
  float baseline = 0;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;  // line by line, each line left to right
  std::vector<TextLine> lines;
  std::vector<ui::Color> palette;  // of the colour tags
  float fontSize = 0;
  float lineHeight = 0;
  ui::Vec2 extent;                // width of the widest line, height of all lines
  std::uint32_t brokenWords = 0;  // lines that had to break inside a word longer than the box

  // Where a caret before code point index stands, from the box's top left, on the line's top.
  ui::Vec2 CaretPosition(std::uint32_t index) const;
};

}  // namespace ww::shaping
