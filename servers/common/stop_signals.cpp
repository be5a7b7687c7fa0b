// Blocking and awaiting the stop signals.
#include "servers/common/stop_signals.h"

#include <pthread.h>

namespace ww::server {

// Turns SIGTERM and SIGINT into something a thread waits for. BlockStopSignals has to run before
// other threads start, and the set it returns is what WaitForStopSignal needs.
sigset_t BlockStopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  return signals;
}

const char* WaitForStopSignal(const sigset_t& signals) {
  int received = 0;
  sigwait(&signals, &received);
  return received == SIGTERM ? "SIGTERM" : "SIGINT";
}

}  // namespace ww::server
