// An HTTP/1.1 load driver: a fixed number of kept-alive connections spread over a few epoll
// threads, either each with one request in flight (a closed loop) or sending on a fixed schedule
// whatever the replies (paced, an open loop); it counts replies, their latencies and late ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ww::bench {

struct LoadPlan {
  std::string host = "127.0.0.1";
  int port = 0;
  std::string request;  // the exact bytes sent, again and again
  int connections = 32;
  int threads = 2;
  double warmupSeconds = 1;
  double seconds = 5;
  double rate = 0;            // requests per second over all connections, paced; 0: a closed loop
  double timeoutSeconds = 0;  // a reply later than this counts as a timeout; 0: none
};

struct LoadResult {
  std::uint64_t measured = 0;  // replies of the measured window
  std::uint64_t total = 0;     // all replies, warm-up included
  std::uint64_t errors = 0;    // replies other than 200, broken replies, dropped requests, failed connections
  std::uint64_t reconnects = 0;
  std::uint64_t timeouts = 0;  // replies later than the timeout, and paced requests never answered
  double seconds = 0;
  std::vector<std::uint32_t> latenciesMicroseconds;  // of the measured replies, sorted
  double Percentile(double fraction) const;
};

LoadResult RunLoad(const LoadPlan& plan);

// The request bytes of a GET of a path, and of a POST of a multipart form with one text field.
std::string GetRequest(const std::string& host, const std::string& path);
std::string FormRequest(const std::string& host, const std::string& path, const std::string& field,
                        const std::string& value);

}  // namespace ww::bench
