// Writes log lines to their sink or to standard error.
#include "platform/core/log.h"

#include <algorithm>
#include <iostream>

namespace ww::core {

void Log::Line(std::string_view line) const {
  if (sink_) {
    sink_(line);
    return;
  }
  std::cerr << line << '\n';
}

LogRecorder::LogRecorder(Log& log) {
  log.SetSink([this](std::string_view line) { lines_.emplace_back(line); });
}

bool LogRecorder::Contains(std::string_view line) const {
  return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

}  // namespace ww::core
