// Spawning a server program, reading its log and its memory.
#include "servers/support/program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

// Runs a child program with its standard error on a pipe and turns that stream into lines a test
// can wait for. ReadSome appends raw bytes to pending_, and TakeLines moves finished lines from
// there to lines_, trying the pattern on the way. The waits alternate the two until a match, the
// end of the stream or the deadline.
extern char** environ;

namespace ww::server::testing {

using Clock = std::chrono::steady_clock;

Program::Program(std::string executable, std::vector<std::string> arguments) {
  int ends[2];
  // On failure pid_ and output_ stay -1; poll ignores a negative descriptor, so a later wait runs
  // out its time and finds nothing.
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate does not inherit O_CLOEXEC, so the child keeps standard error while both
  // original ends close on exec.
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
  arguments.insert(arguments.begin(), std::move(executable));
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or read would not report the end of the stream once the
  // child is gone.
  close(ends[1]);
  output_ = ends[0];
}

Program::~Program() {
  // A reaped pid may already belong to another process, so it must not be signalled.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (output_ >= 0) close(output_);
}

std::optional<std::string> Program::WaitForLine(const std::regex& pattern, double seconds) {
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  do {
    if (auto found = TakeLines(&pattern)) return found;
  } while (ReadSome(deadline));
  return std::nullopt;
}

int Program::WaitForPort() {
  const auto port = WaitForLine(std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)$"));
  return port ? std::stoi(*port) : 0;
}

int Program::WaitForExit() {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (ReadSome(deadline)) {
  }
  // A null pattern matches nothing, so every finished line moves to lines_; a last line without a
  // newline stays in pending_.
  TakeLines(nullptr);
  int status = 0;
  if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
  exited_ = true;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

long Program::ResidentBytes() const { return StatusBytes("VmRSS:"); }

long Program::PeakResidentBytes() const { return StatusBytes("VmHWM:"); }

// A size of /proc/PID/status (given there in kilobytes) in bytes, or -1.
long Program::StatusBytes(const std::string& wanted) const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string key;
  while (status >> key) {
    if (key == wanted) {
      long kilobytes = 0;
      status >> kilobytes;
      return kilobytes * 1024;
    }
    status.ignore(1 << 12, '\n');
  }
  return -1;
}

std::optional<std::string> Program::TakeLines(const std::regex* pattern) {
  for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    lines_.push_back(line);
    std::smatch match;
    if (pattern && std::regex_search(line, match, *pattern)) return match[match.size() > 1 ? 1 : 0].str();
  }
  return std::nullopt;
}

bool Program::ReadSome(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  pollfd ready{output_, POLLIN, 0};
  if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
  char buffer[4096];
  const ssize_t got = read(output_, buffer, sizeof buffer);
  if (got <= 0) return false;
  pending_.append(buffer, static_cast<std::size_t>(got));
  return true;
}

}  // namespace ww::server::testing
