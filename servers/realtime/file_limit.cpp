// setrlimit(RLIMIT_NOFILE) within the hard limit.
#include "servers/realtime/file_limit.h"

#include <sys/resource.h>

#include <algorithm>
#include <string>

namespace ww::realtime {

// Raises the soft limit alone, with setrlimit, and reports what is then in force: with a soft
// limit of 1024, a hard one of 4096 and 10000 wanted, it sets 4096, logs the shortfall and returns
// 4096.
long RaiseOpenFileLimit(long descriptors, const server::LogSink& log) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
  const rlim_t wanted = static_cast<rlim_t>(descriptors);
  if (limit.rlim_cur < wanted) {
    const rlim_t raised = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    rlimit next{raised, limit.rlim_max};
    // When setrlimit fails, rlim_cur keeps the old value, so the shortfall is still logged and the
    // limit returned is the real one.
    if (setrlimit(RLIMIT_NOFILE, &next) == 0) limit.rlim_cur = raised;
  }
  if (limit.rlim_cur < wanted)
    log("open-file limit is " + std::to_string(limit.rlim_cur) + ", below the " +
        std::to_string(descriptors) + " that the connection limit needs");
  return static_cast<long>(limit.rlim_cur);
}

}  // namespace ww::realtime
