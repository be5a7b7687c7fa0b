// A closed-loop HTTP/1.1 load driver: a fixed number of kept-alive connections, each with one
// request in flight, spread over a few epoll threads; it counts replies and their latencies.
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
};

struct LoadResult {
  std::uint64_t measured = 0;  // replies that finished inside the measured window
  std::uint64_t total = 0;     // all replies, warm-up included
  std::uint64_t errors = 0;    // replies other than 200, broken replies and failed connections
  std::uint64_t reconnects = 0;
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
