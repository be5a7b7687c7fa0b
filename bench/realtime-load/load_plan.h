// What one run of the realtime load driver does.
#pragma once

#include <string>

namespace ww::bench {

enum class LoadMode {
  kCalls,  // talkers send calls to all on the rooms endpoint
  kVoice,  // talkers send voice packets on the voice endpoint, which every member opens
};

struct LoadPlan {
  std::string url;  // the service's base address, "ws://HOST:PORT/"; the endpoints are below it
  LoadMode mode = LoadMode::kCalls;
  int rooms = 5;
  int players = 16;  // per room, the master included
  int talkers = 1;   // per room: the master and the players who joined first
  double rate = 60;  // messages a second from each talker
  // Bytes each message carries, its sequence number and send time (8 bytes) included; 0 for those
  // alone (a call then carries them as two arguments).
  int payload = 0;
  double seconds = 10;
  double warmupSeconds = 2;
  int threads = 1;
  int serverPid = 0;  // when set, the server's CPU time over the window is reported
};

struct LoadReport {
  // mode=… rooms=… talkers=… deliveries_per_s=… p50_ms=… p99_ms=… drops=… [server_cpu_s_per_100k=…]
  // p999_ms=… max_ms=…
  std::string line;
  std::string problem;  // a lost or reordered message, or a dropped player; empty when all arrived
};

}  // namespace ww::bench
