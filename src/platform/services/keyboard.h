// The on-screen keyboard: the game opens it on a text and polls the handle until it is closed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/service.h"

namespace ww::services {

struct KeyboardHandle {
  enum class Status { Visible, Done, Canceled };

  Status status = Status::Visible;
  std::string text;
};

// At most one keyboard is open: opening another cancels the one still visible.
class Keyboard : public core::Service {
 public:
  virtual std::shared_ptr<KeyboardHandle> Open(std::string_view initialText) = 0;
};

}  // namespace ww::services
