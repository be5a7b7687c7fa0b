// The wordward-realtime program: picks a free port and says which, serves the rooms endpoint,
// refuses bad flags, and on SIGTERM tells its clients why before it exits cleanly.
#include <gtest/gtest.h>
#include <signal.h>

#include "servers/realtime/fixture.h"
#include "servers/support/program.h"

namespace ww::realtime::testing {
namespace {

using server::testing::Program;

namespace wire = services::wire;

TEST(RealtimeProgram, ServesOnTheReportedPortAndOnSigtermTellsItsClientsWhy) {
  // Port 0 leaves the choice to the system, so the test has to learn the port from the program's
  // own output.
  Program program(WW_REALTIME_PROGRAM, {"--port", "0", "--max-connections", "100"});
  const int port = program.WaitForPort();
  ASSERT_GT(port, 0);
  RawClient client;
  ASSERT_TRUE(client.Connect(port));
  client.Hello();
  client.Send(wire::CreateRoom{"ward", {}, "", ""});
  ASSERT_TRUE(client.NextOf<wire::RoomJoined>());
  // The signal goes out only once the client is in a room, so the close it then sees ends a
  // session in full use.
  kill(program.pid(), SIGTERM);
  EXPECT_EQ(client.WaitForClose(), kCloseGoingAway);
  EXPECT_EQ(client.closeReason(), "server shutting down");
  EXPECT_EQ(program.WaitForExit(), 0);
  ASSERT_GE(program.lines().size(), 3u);
  // The stamp is 24 characters (10 of date, the T, 12 of time, the Z) and a space follows, so the
  // message starts at 25.
  EXPECT_EQ(program.lines().back().substr(25), "stopped");
  const std::regex stamped("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z \\S");
  for (const std::string& line : program.lines()) EXPECT_TRUE(std::regex_search(line, stamped)) << line;
}

TEST(RealtimeProgram, RefusesWhatItCannotUseWithAnExitCode) {
  // A flag value that cannot be parsed exits with 2, and an address that cannot be listened on
  // exits with 1. The last case uses an address reserved for documentation, which a machine does
  // not normally own, so binding it fails.
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
    std::string linePart;
  } cases[] = {
      {{"--port", "http"}, 2, "port must be a whole number"},
      {{"--bind", "nowhere", "--port", "0"}, 1, "cannot listen: nowhere is not an address"},
      {{"--bind", "192.0.2.1", "--port", "0"}, 1, "cannot listen on 192.0.2.1:0"},
  };
  for (const auto& c : cases) {
    Program program(WW_REALTIME_PROGRAM, c.arguments);
    EXPECT_EQ(program.WaitForExit(), c.exitCode) << c.linePart;
    // The text may stand in any line of the output, since other lines can come before or after it.
    bool found = false;
    for (const std::string& line : program.lines())
      found = found || line.find(c.linePart) != std::string::npos;
    EXPECT_TRUE(found) << c.linePart;
  }
}

}  // namespace
}  // namespace ww::realtime::testing
