// Plain log lines of the server program, each prefixed with a UTC timestamp.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "servers/content/content_files.h"

namespace ww::content {

// "2026-01-31T12:00:00.123Z line"
std::string TimestampedLine(std::chrono::system_clock::time_point when, std::string_view line);

// Writes whole lines to standard error; safe from every request thread.
LogSink StandardErrorLog();

}  // namespace ww::content
