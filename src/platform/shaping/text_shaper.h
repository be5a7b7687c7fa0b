// Turns a label's text into placed glyphs: colour tags, bidirectional order (FriBidi), font
// fallback per character, shaping (HarfBuzz), wrapping at the box width and alignment.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/shaping/font_set.h"
#include "platform/shaping/text_layout.h"

struct hb_buffer_t;

namespace ww::shaping {

class TextShaper {
 public:
  explicit TextShaper(FontSet& fonts);
  ~TextShaper();
  TextShaper(const TextShaper&) = delete;
  TextShaper& operator=(const TextShaper&) = delete;

  // Tags are parsed from the text; PlacedGlyph::cluster counts code points of the text without them.
  TextLayout Layout(std::string_view markup, const TextStyle& style);
  TextLayout Layout(const MarkedText& text, const TextStyle& style);

  FontSet& fonts() { return fonts_; }

 private:
  struct Paragraph;
  void Shape(Paragraph& paragraph);
  void LayoutParagraph(Paragraph& paragraph, const TextStyle& style, TextLayout& layout);
  static std::vector<std::pair<std::uint32_t, std::uint32_t>> BreakLines(const Paragraph& paragraph,
                                                                         float limit,
                                                                         std::uint32_t& brokenWords);
  static void PlaceLine(const Paragraph& paragraph, std::uint32_t first, std::uint32_t end,
                        const TextStyle& style, TextLayout& layout);

  FontSet& fonts_;
  hb_buffer_t* buffer_;
};

}  // namespace ww::shaping
