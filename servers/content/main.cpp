// wordward-content-server: serves the content folder until SIGTERM or SIGINT.
#include <cstdio>
#include <string>
#include <vector>

#include "servers/common/server_log.h"
#include "servers/common/stop_signals.h"
#include "servers/content/content_server.h"
#include "servers/content/settings.h"

// Parses the command line, then runs the content server from its start to the first stop signal.
// The exit status is 2 for unusable settings, 1 when the server does not start, and 0 after a help
// request or an orderly stop.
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
  // Done before the server starts, since new threads inherit the signal mask of their creator.
  const sigset_t signals = ww::server::BlockStopSignals();
  ww::server::LogSink log = ww::server::StandardErrorLog();
  ww::content::ContentServer server(parsed->settings, log);
  if (!server.Start()) return 1;
  log(std::string(ww::server::WaitForStopSignal(signals)) + ", stopping");
  server.Stop();
  return 0;
}
