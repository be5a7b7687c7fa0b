// The text-entry overlay shown while the on-screen keyboard is open: a card over the dimmed
// screen with the text, its caret, selection and composition, and Cancel and Done buttons.
#pragma once

#include "platform/desktop/desktop_keyboard.h"
#include "platform/desktop/draw_list.h"
#include "platform/desktop/shapes.h"
#include "platform/desktop/sprite_sheet.h"
#include "platform/desktop/text_painter.h"

namespace ww::desktop {

class KeyboardOverlay {
 public:
  // Canvas rects of the overlay's parts.
  static constexpr LocalRect kCard{410, 250, 1100, 330};
  static constexpr LocalRect kField{460, 300, 1000, 110};
  static constexpr LocalRect kCancel{880, 450, 270, 96};
  static constexpr LocalRect kDone{1190, 450, 270, 96};
  static constexpr float kFontSize = 48;

  KeyboardOverlay(const SpriteSheet& sprites, TextPainter& text, int pageSize)
      : sprites_(sprites), text_(text), pageSize_(pageSize) {}

  // A press while the overlay is shown: the buttons close it, the field moves the caret, and
  // nothing reaches the widgets underneath.
  void Press(DesktopKeyboard& keyboard, ui::Vec2 canvasPoint);
  // time (seconds) makes the caret blink.
  void Paint(const DesktopKeyboard& keyboard, DrawList& list, float pixelsPerUnit, double time);

 private:
  void Sprite(DrawList& list, std::string_view name, LocalRect rect, ui::Color color);
  void Button(DrawList& list, LocalRect rect, std::string_view caption, ui::Color face, ui::Color ink,
              float pixelsPerUnit);
  // The typed text with the composition at the caret, and the code points before the caret.
  struct Shown {
    std::string text;
    std::uint32_t caret = 0;
    std::uint32_t selectionStart = 0, selectionEnd = 0;
    std::uint32_t compositionEnd = 0;
  };
  static Shown Compose(const TextEditor& editor);
  const shaping::TextLayout& Layout(const std::string& text);
  float Scroll(const shaping::TextLayout& layout, std::uint32_t caret) const;

  const SpriteSheet& sprites_;
  TextPainter& text_;
  int pageSize_;
};

}  // namespace ww::desktop
