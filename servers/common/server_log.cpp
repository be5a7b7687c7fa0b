// Timestamped log lines on standard error.
#include "servers/common/server_log.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

namespace ww::server {

// Formats a line behind a UTC stamp and supplies a sink that writes such lines to standard error,
// one at a time under a lock.
std::string TimestampedLine(std::chrono::system_clock::time_point when, std::string_view line) {
  using namespace std::chrono;
  const std::time_t seconds = system_clock::to_time_t(when);
  const auto milliseconds = duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[40];
  const std::size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  // strftime has no fractions of a second, so they are appended where it stopped: 7 milliseconds
  // give ".007Z ".
  std::snprintf(stamp + length, sizeof stamp - length, ".%03dZ ", static_cast<int>(milliseconds));
  return stamp + std::string(line);
}

LogSink StandardErrorLog() {
  // A std::function must be copyable and a mutex is not; through the shared pointer all copies of
  // the sink use one lock.
  auto mutex = std::make_shared<std::mutex>();
  return [mutex](std::string_view line) {
    const std::string text = TimestampedLine(std::chrono::system_clock::now(), line) + "\n";
    std::lock_guard lock(*mutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  };
}

}  // namespace ww::server
