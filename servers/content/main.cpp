// wordward-content-server: serves the content folder until SIGTERM or SIGINT.
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "servers/content/content_server.h"
#include "servers/content/server_log.h"
#include "servers/content/settings.h"

namespace {

// Blocked in every thread, so the request threads never take them and main can wait for them.
sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  return signals;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto parsed = ww::content::ParseSettings(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!parsed) {
    std::fprintf(stderr, "wordward-content-server: %s\n%s", error.c_str(),
                 ww::content::SettingsUsage().c_str());
    return 2;
  }
  if (parsed->help) {
    std::fputs(ww::content::SettingsUsage().c_str(), stdout);
    return 0;
  }
  sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  ww::content::LogSink log = ww::content::StandardErrorLog();
  ww::content::ContentServer server(parsed->settings, log);
  if (!server.Start()) return 1;
  int received = 0;
  sigwait(&signals, &received);
  log(received == SIGTERM ? "SIGTERM, stopping" : "SIGINT, stopping");
  server.Stop();
  return 0;
}
