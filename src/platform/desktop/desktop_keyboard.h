// The on-screen keyboard of the desktop: a text-entry overlay fed by the physical keyboard and the
// input method. Enter reports done, Escape cancelled.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/desktop/text_editor.h"
#include "platform/services/keyboard.h"

namespace ww::desktop {

class DesktopKeyboard : public services::Keyboard {
 public:
  enum class Key { Left, Right, Home, End, Backspace, Delete, Enter, Escape, SelectAll, Copy, Cut, Paste };

  // What the window system does for the keyboard; any of them may be left empty.
  struct Hooks {
    std::function<void(bool on)> textInput;  // starts or stops text input (and the input method)
    std::function<std::string()> readClipboard;
    std::function<void(const std::string&)> writeClipboard;
  };

  explicit DesktopKeyboard(Hooks hooks = {}) : hooks_(std::move(hooks)) {}

  std::shared_ptr<services::KeyboardHandle> Open(std::string_view initialText) override;
  // The overlay opens with that range selected, so that the first key typed replaces it.
  std::shared_ptr<services::KeyboardHandle> OpenSelected(std::string_view initialText,
                                                         std::size_t selectionStart,
                                                         std::size_t selectionEnd) override;
  // A keyboard whose handle the game let go of closes.
  void Poll(double unscaledDeltaTime) override;

  bool visible() const { return handle_ != nullptr; }
  const TextEditor& editor() const { return editor_; }

  void Type(std::string_view utf8);
  void Compose(std::string_view utf8) { editor_.SetComposition(utf8); }
  void Press(Key key, bool shift);
  void PlaceCaret(std::size_t byteOffset) { editor_.Place(byteOffset, false); }
  void Finish() { Close(services::KeyboardHandle::Status::Done); }
  void Cancel() { Close(services::KeyboardHandle::Status::Canceled); }

 private:
  void Close(services::KeyboardHandle::Status status);

  Hooks hooks_;
  std::shared_ptr<services::KeyboardHandle> handle_;
  TextEditor editor_;
};

}  // namespace ww::desktop
