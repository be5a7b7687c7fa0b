// The overlay scrolls its text sideways so that the caret stays in the field.
#include "platform/desktop/keyboard_overlay.h"

#include <cmath>

#include "platform/codec/utf8.h"
#include "platform/desktop/widget_painter.h"

namespace ww::desktop {
namespace {

constexpr float kPadding = 28;

bool Inside(LocalRect rect, ui::Vec2 p) {
  return p.x >= rect.x && p.x <= rect.Right() && p.y >= rect.y && p.y <= rect.Bottom();
}

std::uint32_t Codepoints(std::string_view text) {
  return static_cast<std::uint32_t>(codec::CodepointCount(text));
}

// The field inset by the padding on both sides: x = 460 + 28 = 488 and width = 1000 - 56 = 944.
LocalRect TextBox() {
  return {KeyboardOverlay::kField.x + kPadding, KeyboardOverlay::kField.y,
          KeyboardOverlay::kField.width - 2 * kPadding, KeyboardOverlay::kField.height};
}

// The byte offset of code point index in text.
std::size_t ByteOffset(const std::string& text, std::uint32_t index) {
  std::size_t at = 0;
  for (std::uint32_t seen = 0; at < text.size(); ++at) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. In "aéb" index 2 is
    // found at byte 3, since é takes two bytes; an index past the last character gives the text's
    // size.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == index) return at;
  }
  return text.size();
}

}  // namespace

// The editor counts in bytes and the layout in code points, so the offsets are converted here. For
// "né" with the caret at byte 3 and composition "ab", caret is 2 and compositionEnd is 4.
KeyboardOverlay::Shown KeyboardOverlay::Compose(const TextEditor& editor) {
  const std::string& text = editor.text();
  Shown shown;
  shown.text = text.substr(0, editor.caret()) + editor.composition() + text.substr(editor.caret());
  shown.caret = Codepoints(std::string_view(text).substr(0, editor.caret()));
  shown.compositionEnd = shown.caret + Codepoints(editor.composition());
  shown.selectionStart = Codepoints(std::string_view(text).substr(0, editor.SelectionStart()));
  shown.selectionEnd = Codepoints(std::string_view(text).substr(0, editor.SelectionEnd()));
  return shown;
}

// Press and Paint both come through here, so a press is measured against the same layout settings
// the text is drawn with.
const shaping::TextLayout& KeyboardOverlay::Layout(const std::string& text) {
  const LocalRect box = TextBox();
  return text_.LayoutPlain(text, {kFontSize, ui::Alignment::Left, false, {box.width, box.height}});
}

float KeyboardOverlay::Scroll(const shaping::TextLayout& layout, std::uint32_t caret) const {
  const float x = layout.CaretPosition(caret).x;
  // Nothing scrolls until the caret comes within 8 units of the right edge: in a box 944 wide, a
  // caret at 936 gives 0 and one at 1000 gives 64.
  return std::max(0.0f, x - (TextBox().width - 8));
}

void KeyboardOverlay::Press(DesktopKeyboard& keyboard, ui::Vec2 point) {
  if (Inside(kDone, point)) return keyboard.Finish();
  if (Inside(kCancel, point)) return keyboard.Cancel();
  // While a composition is open the shown text differs from the editor's, so positions in one
  // would not fit the other; such a press is ignored.
  if (!Inside(kField, point) || !keyboard.editor().composition().empty()) return;
  const std::string& text = keyboard.editor().text();
  const shaping::TextLayout& layout = Layout(text);
  // Adding the scroll undoes the shift Paint applies: with a scroll of 64, a press at x = 588 lies
  // at 588 - 488 + 64 = 164 in the layout.
  const float x = point.x - TextBox().x + Scroll(layout, Compose(keyboard.editor()).caret);
  std::uint32_t best = 0;
  // The count itself is included as the place after the last character. Every position is tried
  // because x need not grow with the index in right-to-left text; on a tie the lower index wins.
  for (std::uint32_t i = 0, count = Codepoints(text); i <= count; ++i) {
    if (std::abs(layout.CaretPosition(i).x - x) < std::abs(layout.CaretPosition(best).x - x)) best = i;
  }
  keyboard.PlaceCaret(ByteOffset(text, best));
}

void KeyboardOverlay::Sprite(DrawList& list, std::string_view name, LocalRect rect, ui::Color color) {
  const desktop::Sprite& sprite = sprites_.Get(name);
  // The picture index of -1 makes the renderer use the atlas page; it is set for each sprite
  // because sprites may lie on different pages.
  list.SetTexture({sprite.region.page, -1});
  DrawSliced(list, ui::Affine{}, rect, sprite, pageSize_, PackColor(color));
}

void KeyboardOverlay::Button(DrawList& list, LocalRect rect, std::string_view caption, ui::Color face,
                             ui::Color ink, float pixelsPerUnit) {
  Sprite(list, "button", rect, face);
  const shaping::TextStyle style{40, ui::Alignment::Center, false, {rect.width, rect.height - 6}};
  text_.Draw(list, text_.Layout(caption, style), ui::Affine{}, {rect.x, rect.y, rect.width, rect.height - 6},
             ink, pixelsPerUnit);
}

void KeyboardOverlay::Paint(const DesktopKeyboard& keyboard, DrawList& list, float pixelsPerUnit,
                            double time) {
  if (!keyboard.visible()) return;
  // Drops whatever clip the scene left, so the dimming covers the whole canvas. The parts after it
  // are painted from back to front.
  list.SetClip(std::nullopt);
  Sprite(list, "white", {0, 0, ui::kCanvasWidth, ui::kCanvasHeight}, {0.03f, 0.05f, 0.09f, 0.62f});
  Sprite(list, "shadow", {kCard.x - 30, kCard.y - 20, kCard.width + 60, kCard.height + 60}, palette::kShadow);
  Sprite(list, "panel", kCard, {1, 1, 1, 1});
  Sprite(list, "panel", kField, {0.96f, 0.97f, 0.98f, 1});
  Sprite(list, "frame", kField, palette::kAccent);
  Button(list, kCancel, "Cancel", {0.9f, 0.92f, 0.95f, 1}, palette::kInk, pixelsPerUnit);
  Button(list, kDone, "Done", palette::kAccent, {1, 1, 1, 1}, pixelsPerUnit);

  const Shown shown = Compose(keyboard.editor());
  const shaping::TextLayout& layout = Layout(shown.text);
  const LocalRect box = TextBox();
  // Follows the end of the composition, where the caret is drawn, so text being composed stays in
  // view.
  const float scroll = Scroll(layout, shown.compositionEnd);
  const LocalRect placed{box.x - scroll, box.y, box.width, box.height};
  // Cuts off text scrolled out of the field; this area is slightly wider than the text box,
  // leaving room for the caret at its edges.
  list.SetClip(ClipRect{kField.x + 8, kField.y, kField.Right() - 8, kField.Bottom()});
  const auto caretAt = [&](std::uint32_t index) { return placed.x + layout.CaretPosition(index).x; };
  // An empty layout may have no line to take a top from, and the caret still needs a place.
  const float lineTop = placed.y + (layout.lines.empty() ? 0 : layout.lines.front().top);
  if (shown.selectionEnd > shown.selectionStart) {
    const float left = caretAt(shown.selectionStart), right = caretAt(shown.selectionEnd);
    // Drawn before the text so that the tint lies behind the letters; min and abs cope with a
    // start to the right of the end.
    Sprite(list, "white", {std::min(left, right), lineTop, std::abs(right - left), layout.lineHeight},
           {1, 0.361f, 0.271f, 0.28f});
  }
  text_.Draw(list, layout, ui::Affine{}, placed, palette::kInk, pixelsPerUnit);
  if (shown.compositionEnd > shown.caret) {
    const float left = caretAt(shown.caret), right = caretAt(shown.compositionEnd);
    Sprite(list, "white", {std::min(left, right), lineTop + layout.lineHeight - 8, std::abs(right - left), 3},
           palette::kInk);
  }
  // A cycle lasts 1.06 seconds with the caret lit in the first half: at 2.5 seconds the remainder
  // is 0.38, so it shows.
  if (std::fmod(time, 1.06) < 0.53) {
    Sprite(list, "white", {caretAt(shown.compositionEnd) - 1.5f, lineTop + 6, 3, layout.lineHeight - 12},
           palette::kAccent);
  }
  // Later drawing into the same list would otherwise be confined to the field.
  list.SetClip(std::nullopt);
}

}  // namespace ww::desktop
