// The text being typed in the keyboard overlay: caret, selection, and edits by whole characters
// (grapheme clusters), with the input method's composition shown beside the caret.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ww::desktop {

class TextEditor {
 public:
  explicit TextEditor(std::string_view text = {});

  const std::string& text() const { return text_; }
  // Byte offsets into text(); the selection runs between anchor and caret.
  std::size_t caret() const { return caret_; }
  std::size_t anchor() const { return anchor_; }
  bool HasSelection() const { return caret_ != anchor_; }
  std::size_t SelectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
  std::size_t SelectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
  std::string Selected() const { return text_.substr(SelectionStart(), SelectionEnd() - SelectionStart()); }

  // Replaces the selection; line breaks and other control characters are dropped, and so is
  // what would take the text past limit code points (0: no limit).
  void Insert(std::string_view utf8);
  void Backspace();
  void Delete();
  // By one character; extend keeps the anchor where it is (shift held).
  void Left(bool extend);
  void Right(bool extend);
  void Home(bool extend);
  void End(bool extend);
  void SelectAll();
  // Puts the caret at a byte offset, moved back to the start of the character it falls in.
  void Place(std::size_t at, bool extend);
  // The input method's text not yet committed; empty when there is none.
  void SetComposition(std::string_view utf8) { composition_ = utf8; }
  const std::string& composition() const { return composition_; }

  std::size_t limit = 0;

 private:
  std::size_t PreviousBoundary(std::size_t at) const;
  std::size_t NextBoundary(std::size_t at) const;
  void MoveTo(std::size_t at, bool extend);
  void EraseSelection();

  std::string text_;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  std::string composition_;
};

}  // namespace ww::desktop
