// wordward-realtime: serves lobbies and rooms over WebSocket until SIGTERM or SIGINT.
#include <cstdio>
#include <string>
#include <vector>

#include "servers/common/server_log.h"
#include "servers/common/stop_signals.h"
#include "servers/realtime/file_limit.h"
#include "servers/realtime/realtime_server.h"
#include "servers/realtime/settings.h"

namespace {

// Descriptors beyond the connections: the listener, the event loop, standard streams, logs.
constexpr long kSpareDescriptors = 64;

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
  const sigset_t signals = ww::server::BlockStopSignals();
  const ww::server::LogSink log = ww::server::StandardErrorLog();
  ww::realtime::RaiseOpenFileLimit(parsed->settings.maxConnections + kSpareDescriptors, log);
  ww::realtime::RealtimeServer server(parsed->settings, log);
  if (!server.Start()) return 1;
  log(std::string(ww::server::WaitForStopSignal(signals)) + ", stopping");
  server.Stop();
  return 0;
}
