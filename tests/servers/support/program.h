// A server program run by a test, with its standard error read line by line.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace ww::server::testing {

class Program {
 public:
  // Starts the executable with the arguments.
  Program(std::string executable, std::vector<std::string> arguments);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Reads until a line matches, for at most the given time; the first group of the match (or the
  // whole match when it has none), or nullopt.
  std::optional<std::string> WaitForLine(const std::regex& pattern, double seconds = 10);
  // The port of its "listening on 127.0.0.1:PORT" line, or 0.
  int WaitForPort();
  // Reads the rest of standard error and reaps the program, for at most 10 s; the exit status, or
  // -1 when it did not exit normally.
  int WaitForExit();
  // The program's resident memory in bytes, from /proc: now, and the most it has held.
  long ResidentBytes() const;
  long PeakResidentBytes() const;

  pid_t pid() const { return pid_; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::optional<std::string> TakeLines(const std::regex* pattern);
  long StatusBytes(const std::string& key) const;
  bool ReadSome(std::chrono::steady_clock::time_point deadline);

  pid_t pid_ = -1;
  int output_ = -1;
  bool exited_ = false;
  std::string pending_;
  std::vector<std::string> lines_;
};

}  // namespace ww::server::testing
