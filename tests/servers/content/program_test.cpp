// The wordward-content-server program: picks a free port and says which, answers, writes
// timestamped lines, and ends cleanly on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>

#include "servers/common/server_log.h"
#include "servers/content/fixture.h"
#include "servers/support/program.h"

namespace ww::content {
namespace {

using server::testing::Program;

// Runs the built program as a child process and judges it from outside, by its log lines, its HTTP
// replies and its exit code. The test must wait for the listening line before it sends a request,
// since port 0 leaves the choice of port to the system and only that line tells it. The last test
// needs no process: it calls the line stamping function directly with a fixed time.
TEST(ContentServerProgram, ServesOnTheReportedPortAndStopsCleanlyOnSigterm) {
  testing::TemporaryFolder folder;
  folder.Write("content/GameFiles/Wordlists/Czech.txt", "pes\nkočka");
  Program program(WW_CONTENT_SERVER_PROGRAM,
                  {"--port", "0", "--content", (folder.path() / "content").string(), "--data",
                   (folder.path() / "data").string()});
  std::optional<std::string> listening =
      program.WaitForLine(std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)$"));
  ASSERT_TRUE(listening);
  int port = std::stoi(*listening);
  EXPECT_GT(port, 0);
  EXPECT_EQ(testing::RawGet(port, "/GameFiles/Wordlists/Czech.txt").body, "pes\nkočka");
  // The test never makes this folder, so finding it shows that the program did.
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "data"));
  kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.WaitForExit(), 0);
  // Status 0 means no reply came, as expected once the process has exited.
  EXPECT_EQ(testing::RawGet(port, "/GameFiles/Wordlists/Czech.txt").status, 0);
  ASSERT_FALSE(program.lines().empty());
  // The stamp takes 24 characters, as in 2026-01-31T12:03:04.005Z, and a space follows, so the
  // message starts at index 25.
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
  // A bad setting exits with 2, a folder that cannot be used with 1. The second case asks for port
  // 0 so that a port already in use cannot be the cause of the failure.
  const std::vector<Case> cases = {
      {{"--port", "http"}, 2, "port must be 0 to 65535"},
      {{"--content", (folder.path() / "none").string(), "--port", "0"}, 1, "does not exist"},
  };
  for (const Case& c : cases) {
    Program program(WW_CONTENT_SERVER_PROGRAM, c.arguments);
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
