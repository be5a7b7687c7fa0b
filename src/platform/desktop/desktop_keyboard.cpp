// Keyboard handles: one open at a time, the text handed over when the overlay closes.
#include "platform/desktop/desktop_keyboard.h"

namespace ww::desktop {

std::shared_ptr<services::KeyboardHandle> DesktopKeyboard::Open(std::string_view initialText) {
  // The earlier handle ends as canceled before a new one takes its place, so its holder does not
  // wait forever.
  if (handle_) Cancel();
  handle_ = std::make_shared<services::KeyboardHandle>();
  handle_->text = std::string(initialText);
  editor_ = TextEditor(initialText);
  if (hooks_.textInput) hooks_.textInput(true);
  return handle_;
}

std::shared_ptr<services::KeyboardHandle> DesktopKeyboard::OpenSelected(std::string_view initialText,
                                                                        std::size_t selectionStart,
                                                                        std::size_t selectionEnd) {
  auto handle = Open(initialText);
  // The first call puts the caret at the start without selecting, the second extends the selection
  // to the end. The handle then gets the range the editor really holds.
  editor_.Place(selectionStart, false);
  editor_.Place(selectionEnd, true);
  handle->selectionStart = editor_.SelectionStart();
  handle->selectionEnd = editor_.SelectionEnd();
  return handle;
}

void DesktopKeyboard::Poll(double) {
  // A count of one means that only this keyboard still holds the handle, so nobody is left to read
  // the result.
  if (handle_ && handle_.use_count() == 1) Cancel();
}

void DesktopKeyboard::Close(services::KeyboardHandle::Status status) {
  if (!handle_) return;
  // Only Done copies the edited text; a canceled handle does not receive the edits.
  if (status == services::KeyboardHandle::Status::Done) handle_->text = editor_.text();
  handle_->status = status;
  // Let go before the hook runs, so visible() is already false there. The caller's own copy keeps
  // the text and status.
  handle_.reset();
  editor_.SetComposition({});
  if (hooks_.textInput) hooks_.textInput(false);
}

void DesktopKeyboard::Type(std::string_view utf8) {
  if (!handle_) return;
  // Committed text takes the place of the unfinished composition, which must not stay beside it.
  editor_.SetComposition({});
  editor_.Insert(utf8);
}

void DesktopKeyboard::Press(Key key, bool shift) {
  if (!handle_) return;
  switch (key) {
    case Key::Left:
      return editor_.Left(shift);
    case Key::Right:
      return editor_.Right(shift);
    case Key::Home:
      return editor_.Home(shift);
    case Key::End:
      return editor_.End(shift);
    case Key::Backspace:
      return editor_.Backspace();
    case Key::Delete:
      return editor_.Delete();
    case Key::Enter:
      return Finish();
    case Key::Escape:
      return Cancel();
    case Key::SelectAll:
      return editor_.SelectAll();
    case Key::Copy:
    // Cut is a copy followed by inserting nothing over the selection. Without a selection the
    // clipboard is left as it was.
    case Key::Cut:
      if (editor_.HasSelection() && hooks_.writeClipboard) hooks_.writeClipboard(editor_.Selected());
      if (key == Key::Cut) editor_.Insert({});
      return;
    case Key::Paste:
      if (hooks_.readClipboard) editor_.Insert(hooks_.readClipboard());
      return;
  }
}

}  // namespace ww::desktop
