// An on-screen keyboard completed by the test or script instead of a person.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/services/keyboard.h"

namespace ww::headless {

class ScriptedKeyboard : public services::Keyboard {
 public:
  std::shared_ptr<services::KeyboardHandle> Open(std::string_view initialText) override;
  // Records the range in the handle; Type still replaces the whole text.
  std::shared_ptr<services::KeyboardHandle> OpenSelected(std::string_view initialText,
                                                         std::size_t selectionStart,
                                                         std::size_t selectionEnd) override;

  // The visible keyboard, or null when none is open.
  std::shared_ptr<services::KeyboardHandle> Current() const { return current_; }
  // Replaces the text and reports Done; false when no keyboard is open.
  bool Type(std::string_view text);
  // Reports Canceled, keeping the text; false when no keyboard is open.
  bool Cancel();

 private:
  std::shared_ptr<services::KeyboardHandle> current_;
};

}  // namespace ww::headless
