// The wordward-content-server program: picks a free port and says which, answers, writes
// timestamped lines, and ends cleanly on SIGTERM.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "servers/common/server_log.h"
#include "servers/content/fixture.h"

extern char** environ;

namespace ww::content {
namespace {

using Clock = std::chrono::steady_clock;

// The program with its standard error on a pipe that the test reads line by line.
class Program {
 public:
  explicit Program(std::vector<std::string> arguments) {
    int pipeEnds[2];
    EXPECT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    arguments.insert(arguments.begin(), WW_CONTENT_SERVER_PROGRAM);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    output_ = pipeEnds[0];
  }
  ~Program() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(output_);
  }

  // Reads standard error until a line matches, for at most 10 s; the first group of the match
  // (or the whole match when it has none), or nullopt.
  std::optional<std::string> WaitForLine(const std::regex& pattern) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    do {
      if (auto found = TakeLines(&pattern)) return found;
    } while (ReadSome(deadline));
    return std::nullopt;
  }

  // Reads standard error to its end and reaps the program, for at most 10 s; the exit status,
  // or -1 when it did not exit normally.
  int WaitForExit() {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (ReadSome(deadline)) {
    }
    TakeLines(nullptr);
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  pid_t pid() const { return pid_; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  // Moves the complete lines read so far into lines(), stopping after one that matches.
  std::optional<std::string> TakeLines(const std::regex* pattern) {
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      lines_.push_back(line);
      std::smatch match;
      if (pattern && std::regex_search(line, match, *pattern)) return match[match.size() > 1 ? 1 : 0].str();
    }
    return std::nullopt;
  }

  bool ReadSome(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd ready{output_, POLLIN, 0};
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[4096];
    ssize_t got = read(output_, buffer, sizeof buffer);
    if (got <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int output_ = -1;
  bool exited_ = false;
  std::string pending_;
  std::vector<std::string> lines_;
};

TEST(ContentServerProgram, ServesOnTheReportedPortAndStopsCleanlyOnSigterm) {
  testing::TemporaryFolder folder;
  folder.Write("content/GameFiles/Wordlists/Czech.txt", "pes\nkočka");
  Program program({"--port", "0", "--content", (folder.path() / "content").string(), "--data",
                   (folder.path() / "data").string()});
  std::optional<std::string> listening =
      program.WaitForLine(std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)$"));
  ASSERT_TRUE(listening);
  int port = std::stoi(*listening);
  EXPECT_GT(port, 0);
  EXPECT_EQ(testing::RawGet(port, "/GameFiles/Wordlists/Czech.txt").body, "pes\nkočka");
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "data"));
  kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.WaitForExit(), 0);
  EXPECT_EQ(testing::RawGet(port, "/GameFiles/Wordlists/Czech.txt").status, 0);
  ASSERT_FALSE(program.lines().empty());
  EXPECT_EQ(program.lines().back().substr(25), "stopped");
  const std::regex stamped("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z \\S");
  for (const std::string& line : program.lines()) EXPECT_TRUE(std::regex_search(line, stamped)) << line;
}

TEST(ContentServerProgram, RefusesBadSettingsAndUnusableFoldersWithAnExitCode) {
  testing::TemporaryFolder folder;
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string linePart;
  };
  const std::vector<Case> cases = {
      {{"--port", "http"}, 2, "port must be 0 to 65535"},
      {{"--content", (folder.path() / "none").string(), "--port", "0"}, 1, "does not exist"},
  };
  for (const Case& c : cases) {
    Program program(c.arguments);
    EXPECT_TRUE(program.WaitForLine(std::regex(c.linePart))) << c.linePart;
    EXPECT_EQ(program.WaitForExit(), c.exitCode);
  }
}

TEST(ServerLog, StampsLinesWithUtcTimeToTheMillisecond) {
  using namespace std::chrono;
  auto when = sys_days{year{2026} / 1 / 31} + hours(12) + minutes(3) + seconds(4) + milliseconds(5);
  EXPECT_EQ(server::TimestampedLine(when, "listening on 127.0.0.1:8480"),
            "2026-01-31T12:03:04.005Z listening on 127.0.0.1:8480");
}

}  // namespace
}  // namespace ww::content
