// A private X server for tests and benchmarks that need a window: Xvfb picks a free display
// number itself (-displayfd) and is stopped when the object goes.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ww::desktop::testing {

class XvfbServer {
 public:
  explicit XvfbServer(const std::string& screen = "1920x1080x24") {
    int fds[2];
    if (pipe(fds) != 0) {
      error_ = "no pipe for Xvfb";
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> args{
        "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      pid_ = -1;
      error_ =
          "Xvfb is missing (" + std::string(std::strerror(spawned)) + "); ./setup installs the xvfb package";
    } else {
      ReadDisplay(fds[0]);
    }
    close(fds[0]);
  }
  ~XvfbServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":N", or empty when the server did not start (error() says why).
  const std::string& display() const { return display_; }
  const std::string& error() const { return error_; }

 private:
  void ReadDisplay(int fd) {
    std::string number;
    pollfd wait{fd, POLLIN, 0};
    while (poll(&wait, 1, 10000) > 0) {
      char c = 0;
      if (read(fd, &c, 1) != 1 || c == '\n') break;
      number.push_back(c);
    }
    if (number.empty()) {
      error_ = "Xvfb started but named no display within 10 s";
    } else {
      display_ = ":" + number;
    }
  }

  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
};

// Runs a program with extra environment variables; its exit status, or -1 when it could not
// start or ran past the timeout (it is killed then).
inline int RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment,
                      std::chrono::seconds timeout) {
  std::vector<std::string> environment(extraEnvironment);
  for (char** variable = environ; *variable; ++variable) environment.emplace_back(*variable);
  std::vector<char*> argv, envp;
  std::vector<std::string> argsCopy(args);
  for (auto& arg : argsCopy) argv.push_back(arg.data());
  for (auto& variable : environment) envp.push_back(variable.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace ww::desktop::testing
