// Raising the process's open-file limit to what the connection limit needs.
#pragma once

#include "servers/common/server_log.h"

namespace ww::realtime {

// Raises the soft limit towards descriptors (never past the hard limit, never lowering it) and
// logs when the hard limit leaves fewer than asked for. Returns the limit now in force.
long RaiseOpenFileLimit(long descriptors, const server::LogSink& log);

}  // namespace ww::realtime
