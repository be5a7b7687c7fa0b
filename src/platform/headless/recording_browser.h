// A browser that only remembers what it was asked to open, for tests and scripts to check.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/services/browser.h"

namespace ww::headless {

class RecordingBrowser : public services::Browser {
 public:
  void Open(std::string_view url) override { opened_.emplace_back(url); }
  // Every address in the order it was opened.
  const std::vector<std::string>& opened() const { return opened_; }

 private:
  std::vector<std::string> opened_;
};

}  // namespace ww::headless
