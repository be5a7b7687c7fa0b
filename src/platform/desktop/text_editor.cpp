// Character boundaries come from utf8proc's grapheme rules, so a caret never splits a letter from
// its accents or a Devanagari consonant from its vowel sign.
#include "platform/desktop/text_editor.h"

#include <utf8proc.h>

#include "platform/codec/utf8.h"

namespace ww::desktop {
namespace {

// Decodes the code point at byte i, giving its length; invalid bytes count as one.
utf8proc_int32_t At(std::string_view text, std::size_t i, std::size_t& length) {
  utf8proc_int32_t codepoint = 0;
  const auto read = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                                     static_cast<utf8proc_ssize_t>(text.size() - i), &codepoint);
  // A failed read still counts as one byte, so the loops that step through the text always move
  // forward.
  length = read > 0 ? static_cast<std::size_t>(read) : 1;
  return read > 0 ? codepoint : 0xFFFD;
}

}  // namespace

// caret_ takes the size of the re-encoded text_, not of the argument, as the round trip may change
// the length. This relies on text_ being declared before caret_ and anchor_.
TextEditor::TextEditor(std::string_view text)
    : text_(codec::Encode(codec::Decode(text))), caret_(text_.size()), anchor_(caret_) {}

std::size_t TextEditor::NextBoundary(std::size_t at) const {
  if (at >= text_.size()) return text_.size();
  std::size_t length = 0;
  utf8proc_int32_t previous = At(text_, at, length);
  // Carries context from pair to pair, because some breaks, such as those between flag emoji,
  // depend on more than two neighbouring code points.
  utf8proc_int32_t state = 0;
  at += length;
  while (at < text_.size()) {
    const utf8proc_int32_t next = At(text_, at, length);
    if (utf8proc_grapheme_break_stateful(previous, next, &state)) break;
    previous = next;
    at += length;
  }
  return at;
}

std::size_t TextEditor::PreviousBoundary(std::size_t at) const {
  // Walks forward from the start: texts typed here are short.
  std::size_t boundary = 0;
  // Stops at the last boundary before at: in "abc" with at 3 it passes 1 and 2 and returns 2.
  for (std::size_t next = NextBoundary(0); next < at; next = NextBoundary(next)) boundary = next;
  return at == 0 ? 0 : boundary;
}

void TextEditor::MoveTo(std::size_t at, bool extend) {
  caret_ = at;
  if (!extend) anchor_ = at;
}

void TextEditor::EraseSelection() {
  text_.erase(SelectionStart(), SelectionEnd() - SelectionStart());
  // Erasing leaves both offsets untouched, so SelectionStart still gives the place where the text
  // was removed. With no selection nothing changes.
  caret_ = anchor_ = SelectionStart();
}

void TextEditor::Insert(std::string_view utf8) {
  std::u32string typed = codec::Decode(utf8);
  // Filtered before the limit is applied, so dropped characters use up no room.
  std::erase_if(typed, [](char32_t c) { return c < 0x20 || c == 0x7F; });
  // Goes before the count so that replaced text frees its room: with limit 10, a full text and 3
  // code points selected, 3 can be typed.
  EraseSelection();
  if (limit > 0) {
    // The comparison keeps the unsigned subtraction from wrapping when the text is already over
    // the limit.
    const std::size_t room = limit > codec::CodepointCount(text_) ? limit - codec::CodepointCount(text_) : 0;
    if (typed.size() > room) typed.resize(room);
  }
  const std::string bytes = codec::Encode(typed);
  text_.insert(caret_, bytes);
  caret_ = anchor_ = caret_ + bytes.size();
}

void TextEditor::Backspace() {
  // Selects the character before the caret and lets EraseSelection remove it; at offset 0 that
  // selection is empty and nothing happens.
  if (!HasSelection()) anchor_ = PreviousBoundary(caret_);
  EraseSelection();
}

void TextEditor::Delete() {
  if (!HasSelection()) anchor_ = NextBoundary(caret_);
  EraseSelection();
}

void TextEditor::Left(bool extend) {
  // Without extend, an arrow key collapses the selection to its edge instead of moving a further
  // character.
  if (HasSelection() && !extend) return MoveTo(SelectionStart(), false);
  MoveTo(PreviousBoundary(caret_), extend);
}

void TextEditor::Right(bool extend) {
  if (HasSelection() && !extend) return MoveTo(SelectionEnd(), false);
  MoveTo(NextBoundary(caret_), extend);
}

void TextEditor::Home(bool extend) { MoveTo(0, extend); }
void TextEditor::End(bool extend) { MoveTo(text_.size(), extend); }

void TextEditor::Place(std::size_t at, bool extend) {
  std::size_t boundary = 0;
  // In "aéb", where é takes bytes 1 and 2, at 2 visits 0 and 1, stops at 3 and leaves 1.
  for (std::size_t next = 0; next <= at && next < text_.size(); next = NextBoundary(next)) boundary = next;
  MoveTo(at >= text_.size() ? text_.size() : boundary, extend);
}

void TextEditor::SelectAll() {
  anchor_ = 0;
  caret_ = text_.size();
}

}  // namespace ww::desktop
