// How many cores the process may run on, for servers that start one thread per core.
#pragma once

#include <cstddef>

namespace ww::server {

// The cores in the process's CPU affinity (what taskset or a container allows), at least 1.
std::size_t CoresAvailable();

}  // namespace ww::server
