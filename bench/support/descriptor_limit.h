// Load drivers hold a descriptor per connection: the default soft limit of 1024 stops them long
// before the loads they are run at.
#pragma once

#include <sys/resource.h>

namespace ww::bench {

// Raises the soft limit of open descriptors to the hard one.
inline void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace ww::bench
