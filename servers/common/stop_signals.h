// SIGTERM and SIGINT as the way to stop a server program.
#pragma once

#include <signal.h>

namespace ww::server {

// Blocks both signals in this thread and in every thread started after it, so that no worker
// takes them and main can wait for them; also ignores SIGPIPE from closed sockets.
sigset_t BlockStopSignals();

// Waits for one of them; returns the signal's name.
const char* WaitForStopSignal(const sigset_t& signals);

}  // namespace ww::server
