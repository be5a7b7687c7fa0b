// Parsing of colour tags into a plain text and a colour per code point.
#include "platform/shaping/text_markup.h"

#include <algorithm>

#include "platform/codec/utf8.h"

namespace ww::shaping {
namespace {

// Splits colour tags from a label's characters and writes them back. Parsing decodes the UTF-8
// into code points, walks them once with a stack of open colours, and gives each character it
// keeps the palette index on top of that stack. Writing works from those indices, so its output is
// flat: one colour is closed before the next opens.
constexpr std::u32string_view kOpen = U"<color=";
constexpr std::u32string_view kClose = U"</color>";

std::string Narrow(std::u32string_view text) { return codec::Encode(text); }

// Index of the colour in the palette, added when new.
std::int16_t PaletteIndex(MarkedText& marked, const ui::Color& color) {
  // A linear search keeps equal colours in one entry: red, blue, red gives two entries and the
  // indices 0, 1, 0.
  for (std::size_t i = 0; i < marked.palette.size(); ++i) {
    if (marked.palette[i] == color) return static_cast<std::int16_t>(i);
  }
  marked.palette.push_back(color);
  return static_cast<std::int16_t>(marked.palette.size() - 1);
}

// The length of an opening tag at the start of rest and its colour, or 0 when there is none.
std::size_t OpeningTag(std::u32string_view rest, ui::Color& color) {
  if (!rest.starts_with(kOpen)) return 0;
  const std::size_t end = rest.find(U'>');
  if (end == std::u32string_view::npos) return 0;
  // With the value red, it starts at 7, the closing bracket is at 10, and 11 is returned, the
  // length of the whole tag.
  std::u32string_view value = rest.substr(kOpen.size(), end - kOpen.size());
  if (value.size() >= 2 && value.front() == U'"' && value.back() == U'"')
    value = value.substr(1, value.size() - 2);
  const auto parsed = ui::ParseColor(Narrow(value));
  // On 0 the caller keeps the bracket as text and goes on one code point later.
  if (!parsed) return 0;
  color = *parsed;
  return end + 1;
}

}  // namespace

MarkedText ParseMarkup(std::string_view utf8) {
  const std::u32string source = codec::Decode(utf8);
  const std::u32string_view all(source);
  MarkedText marked;
  marked.text.reserve(source.size());
  std::vector<std::int16_t> stack;
  std::size_t at = 0;
  while (at < all.size()) {
    const std::u32string_view rest = all.substr(at);
    ui::Color color;
    if (const std::size_t length = OpeningTag(rest, color)) {
      stack.push_back(PaletteIndex(marked, color));
      at += length;
      continue;
    }
    if (rest.starts_with(kClose)) {
      // Popping brings back the enclosing colour for what follows.
      if (!stack.empty()) stack.pop_back();
      at += kClose.size();
      continue;
    }
    // Text and colours grow together, so one index serves both.
    marked.text.push_back(all[at++]);
    marked.colors.push_back(stack.empty() ? MarkedText::kOwnColor : stack.back());
  }
  return marked;
}

std::string WriteMarkup(const MarkedText& text, std::size_t count) {
  count = std::min(count, text.text.size());
  std::string markup;
  std::int16_t open = MarkedText::kOwnColor;
  for (std::size_t i = 0; i < count; ++i) {
    // A text with fewer colours than characters is accepted; the rest count as uncoloured.
    const std::int16_t color = i < text.colors.size() ? text.colors[i] : MarkedText::kOwnColor;
    // Tags are written where the colour changes, so two red characters and a plain one need a
    // single pair.
    if (color != open) {
      if (open != MarkedText::kOwnColor) markup += Narrow(kClose);
      if (color != MarkedText::kOwnColor)
        markup += Narrow(kOpen) + ui::ToHex(text.palette[static_cast<std::size_t>(color)]) + ">";
      open = color;
    }
    markup += Narrow(std::u32string_view(&text.text[i], 1));
  }
  if (open != MarkedText::kOwnColor) markup += Narrow(kClose);
  return markup;
}

}  // namespace ww::shaping
