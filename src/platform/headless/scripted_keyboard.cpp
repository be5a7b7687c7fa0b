// The scripted keyboard: one open handle at most, closed by Type or Cancel.
#include "platform/headless/scripted_keyboard.h"

#include <algorithm>

namespace ww::headless {

using services::KeyboardHandle;

// Hands out shared handles that a script completes later. Opening cancels the keyboard still open,
// so its holder sees an end. Type and Cancel set the status and then let go of the handle, so the
// caller keeps the result while a second Type or Cancel returns false.
std::shared_ptr<KeyboardHandle> ScriptedKeyboard::Open(std::string_view initialText) {
  Cancel();
  current_ = std::make_shared<KeyboardHandle>();
  current_->text = initialText;
  return current_;
}

std::shared_ptr<KeyboardHandle> ScriptedKeyboard::OpenSelected(std::string_view initialText,
                                                               std::size_t selectionStart,
                                                               std::size_t selectionEnd) {
  auto handle = Open(initialText);
  // The end is clamped first and the start against it: for "hello", 9 to 7 becomes 5 to 5.
  handle->selectionEnd = std::min(selectionEnd, initialText.size());
  handle->selectionStart = std::min(selectionStart, handle->selectionEnd);
  return handle;
}

bool ScriptedKeyboard::Type(std::string_view text) {
  if (!current_) return false;
  current_->text = text;
  current_->status = KeyboardHandle::Status::Done;
  current_.reset();
  return true;
}

bool ScriptedKeyboard::Cancel() {
  if (!current_) return false;
  current_->status = KeyboardHandle::Status::Canceled;
  current_.reset();
  return true;
}

}  // namespace ww::headless
