// The plain-line diagnostic log of one App: no levels, no format, one line per call.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ww::core {

class Log {
 public:
  using Sink = std::function<void(std::string_view line)>;

  // Lines go to standard error until a sink is set.
  void Line(std::string_view line) const;
  void SetSink(Sink sink) { sink_ = std::move(sink); }

 private:
  Sink sink_;
};

// Keeps every line in memory; for tests that check what was logged.
class LogRecorder {
 public:
  explicit LogRecorder(Log& log);
  const std::vector<std::string>& lines() const { return lines_; }
  bool Contains(std::string_view line) const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace ww::core
