// posix_spawnp runs the opener directly: nothing in the address is ever read by a shell.
#include "platform/desktop/xdg_browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>

// Checks an address, starts the opener on it as a child process, and keeps the child's id until
// Poll finds it ended. Open returns without waiting for the opener, so Poll has to be called
// regularly to collect exit statuses and log failures.
extern char** environ;

namespace ww::desktop {

bool IsOpenableUrl(std::string_view url) {
  std::string scheme;
  for (char c : url.substr(0, url.find(':')))
    scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  const bool web = (scheme == "http" || scheme == "https") && url.substr(scheme.size()).starts_with("://");
  const bool clean = std::none_of(url.begin(), url.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
  });
  return web && clean && url.size() > scheme.size() + 3;
}

XdgBrowser::~XdgBrowser() {
  // Openers hand the page to the browser and end; they are not waited for beyond that.
  for (pid_t child : children_) waitpid(child, nullptr, WNOHANG);
}

void XdgBrowser::Open(std::string_view url) {
  if (!IsOpenableUrl(url)) {
    log_.Line("browser: refused to open '" + std::string(url) + "'; only http and https addresses open");
    return;
  }
  // argv takes writable char pointers, so both texts are copied.
  std::string program = opener_;
  std::string address(url);
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t child = 0;
  // The error comes back as the result, not through errno.
  const int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
  if (error != 0) {
    log_.Line("browser: cannot start " + opener_ + ": " + std::strerror(error));
    return;
  }
  children_.push_back(child);
}

void XdgBrowser::Poll(double) {
  std::erase_if(children_, [this](pid_t child) {
    int status = 0;
    // WNOHANG gives 0 while the child still runs, so it stays listed.
    if (waitpid(child, &status, WNOHANG) != child) return false;
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      log_.Line(opener_ + " failed with status " + std::to_string(WEXITSTATUS(status)));
    }
    return true;
  });
}

}  // namespace ww::desktop
