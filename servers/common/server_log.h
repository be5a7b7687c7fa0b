// Plain log lines of the server programs, each prefixed with a UTC timestamp.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace ww::server {

using LogSink = std::function<void(std::string_view line)>;

// "2026-01-31T12:00:00.123Z line"
std::string TimestampedLine(std::chrono::system_clock::time_point when, std::string_view line);

// Writes whole timestamped lines to standard error; safe from any thread.
LogSink StandardErrorLog();

}  // namespace ww::server
