// Colour tags of label texts, <color=red>…</color> and <color=#ff5c45>…</color>, split from the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"

namespace ww::shaping {

struct MarkedText {
  static constexpr std::int16_t kOwnColor = -1;

  std::u32string text;               // the tags removed
  std::vector<std::int16_t> colors;  // per code point: an index into palette, or kOwnColor
  std::vector<ui::Color> palette;
};

// Tags nest; a closing tag without an opening one is dropped. A tag that is not a colour tag, or
// names no colour, stays in the text as written, so a typo shows instead of vanishing.
MarkedText ParseMarkup(std::string_view utf8);
// The markup that parses back into the first count code points of text, with their colours.
std::string WriteMarkup(const MarkedText& text, std::size_t count);

}  // namespace ww::shaping
