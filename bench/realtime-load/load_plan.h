// What one run of the realtime load driver does.
#pragma once

#include <string>

namespace ww::bench {

struct LoadPlan {
  std::string url;  // the service's base address, "ws://HOST:PORT/"; the rooms endpoint is below it
  int rooms = 5;
  int players = 16;  // per room, the master included
  double callsPerSecond = 60;
  double seconds = 10;
  double warmupSeconds = 2;
  int threads = 1;
  int serverPid = 0;  // when set, the server's CPU time over the window is reported
};

struct LoadReport {
  std::string line;     // rooms=… deliveries_per_s=… p50_ms=… p99_ms=… p999_ms=… max_ms=…
  std::string problem;  // a lost or reordered call, or a dropped player; empty when all arrived
};

}  // namespace ww::bench
