// The on-screen keyboard: the game opens it on a text and polls the handle until it is closed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/service.h"

namespace ww::services {

struct KeyboardHandle {
  enum class Status { Visible, Done, Canceled };

  Status status = Status::Visible;
  std::string text;
  // The byte range shown selected when the keyboard opened, for keyboards that show a selection.
  std::size_t selectionStart = 0;
  std::size_t selectionEnd = 0;
};

// At most one keyboard is open: opening another cancels the one still visible.
class Keyboard : public core::Service {
 public:
  virtual std::shared_ptr<KeyboardHandle> Open(std::string_view initialText) = 0;
  // Opens with text[selectionStart, selectionEnd) selected, so that typing replaces it. A keyboard
  // that shows no selection opens as Open does.
  virtual std::shared_ptr<KeyboardHandle> OpenSelected(std::string_view initialText, std::size_t,
                                                       std::size_t) {
    return Open(initialText);
  }
};

}  // namespace ww::services
