// The system browser, which shows web pages outside the game.
#pragma once

#include <string_view>

#include "platform/core/service.h"

namespace ww::services {

class Browser : public core::Service {
 public:
  virtual void Open(std::string_view url) = 0;
};

}  // namespace ww::services
