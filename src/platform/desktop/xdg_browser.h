// Opens web pages in the system browser through xdg-open, started without a shell with the
// address as its one argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "platform/core/log.h"
#include "platform/services/browser.h"

namespace ww::desktop {

// An http or https address without spaces or control characters; anything else is refused, so
// that no option or local file reaches the opener.
bool IsOpenableUrl(std::string_view url);

class XdgBrowser : public services::Browser {
 public:
  explicit XdgBrowser(const core::Log& log, std::string opener = "xdg-open")
      : log_(log), opener_(std::move(opener)) {}
  ~XdgBrowser() override;

  void Open(std::string_view url) override;
  // Collects the openers that finished.
  void Poll(double unscaledDeltaTime) override;
  std::size_t Running() const { return children_.size(); }

 private:
  const core::Log& log_;
  std::string opener_;
  std::vector<pid_t> children_;
};

}  // namespace ww::desktop
