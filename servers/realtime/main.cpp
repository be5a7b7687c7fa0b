// wordward-realtime: serves lobbies and rooms over WebSocket until SIGTERM or SIGINT.
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "servers/realtime/file_limit.h"
#include "servers/realtime/realtime_server.h"
#include "servers/realtime/server_log.h"
#include "servers/realtime/settings.h"

namespace {

// Descriptors beyond the connections: the listener, the event loop, standard streams, logs.
constexpr long kSpareDescriptors = 64;

// Blocked in every thread, so the loop never takes them and main can wait for them.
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
  auto parsed = ww::realtime::ParseSettings(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!parsed) {
    std::fprintf(stderr, "wordward-realtime: %s\n%s", error.c_str(), ww::realtime::SettingsUsage().c_str());
    return 2;
  }
  if (parsed->help) {
    std::fputs(ww::realtime::SettingsUsage().c_str(), stdout);
    return 0;
  }
  sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  const ww::realtime::LogSink log = ww::realtime::StandardErrorLog();
  ww::realtime::RaiseOpenFileLimit(parsed->settings.maxConnections + kSpareDescriptors, log);
  ww::realtime::RealtimeServer server(parsed->settings, log);
  if (!server.Start()) return 1;
  int received = 0;
  sigwait(&signals, &received);
  log(received == SIGTERM ? "SIGTERM, stopping" : "SIGINT, stopping");
  server.Stop();
  return 0;
}
