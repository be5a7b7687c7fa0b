// The scripted keyboard: one open handle at most, closed by Type or Cancel.
#include "platform/headless/scripted_keyboard.h"

namespace ww::headless {

using services::KeyboardHandle;

std::shared_ptr<KeyboardHandle> ScriptedKeyboard::Open(std::string_view initialText) {
  Cancel();
  current_ = std::make_shared<KeyboardHandle>();
  current_->text = initialText;
  return current_;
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
