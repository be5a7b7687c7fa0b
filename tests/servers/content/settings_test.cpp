// Flags and config file of the content server: defaults that work on loopback, flags over
// the file, and refusals that say what was wrong.
#include "servers/content/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "servers/content/fixture.h"

namespace ww::content {
namespace {

// Feeds argument lists and small config files to ParseSettings and checks the settings or the
// error text that come back. No server is started; the fixture is used only for a temporary folder
// to hold the config files. A result means the arguments were accepted, and an empty one means
// they were refused, with the reason left in the error string.
TEST(ContentServerSettings, DefaultsFlagsAndConfigFileCombine) {
  testing::TemporaryFolder folder;
  // The file mixes a comment, a blank line, a CR LF ending, padding around a key and its value,
  // and a value with a space inside. The key threads appears twice and the later line wins, giving
  // 12.
  folder.Write("server.conf",
               "# content server\n"
               "content = /srv/ww content\n"
               "port=9000\r\n"
               "\n"
               "  bind =  0.0.0.0  \n"
               "threads = 8\n"
               "threads = 12\n");
  std::string config = (folder.path() / "server.conf").string();
  struct Case {
    std::vector<std::string> arguments;
    std::string content, data, bind;
    int port, threads;
  };
  // In the last case --port comes before --config and still gives 81, not the file's 9000, so
  // flags win whatever their order. Both ways of writing a flag, "--port 0" and "--content=/c",
  // are covered.
  const std::vector<Case> cases = {
      {{}, "content", "content-server-data", "127.0.0.1", 8480, 0},
      {{"--port", "0", "--content=/c", "--data", "/d"}, "/c", "/d", "127.0.0.1", 0, 0},
      {{"--config", config}, "/srv/ww content", "content-server-data", "0.0.0.0", 9000, 12},
      {{"--port", "81", "--config=" + config, "--bind", "::1"},
       "/srv/ww content",
       "content-server-data",
       "::1",
       81,
       12},
  };
  for (const Case& c : cases) {
    std::string error;
    auto parsed = ParseSettings(c.arguments, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->settings.contentDir, c.content);
    EXPECT_EQ(parsed->settings.dataDir, c.data);
    EXPECT_EQ(parsed->settings.bind, c.bind);
    EXPECT_EQ(parsed->settings.port, c.port);
    EXPECT_EQ(parsed->settings.threads, c.threads);
    EXPECT_FALSE(parsed->help);
  }
}

TEST(ContentServerSettings, ConnectionLimitsComeFromTheFileAndFlagsWithinBounds) {
  std::string error;
  auto defaults = ParseSettings({}, error);
  ASSERT_TRUE(defaults) << error;
  const ServerSettings& d = defaults->settings;
  // Comparing the values as one list checks them together, so both lists must keep the same order
  // of fields.
  EXPECT_EQ(std::vector<int>(
                {d.workers, d.maxConnections, d.keepAliveSeconds, d.requestTimeoutSeconds, d.maxBodyBytes}),
            std::vector<int>({4, 10000, 30, 10, 4 * 1024 * 1024}));

  testing::TemporaryFolder folder;
  folder.Write("limits.conf",
               "workers = 2\nmax-connections = 50\nkeep-alive-seconds = 5\nrequest-timeout = 7\n");
  // The file sets request-timeout to 7 and the flag to 3, and 3 must win. Workers, max-connections
  // and keep-alive-seconds are given only in the file and must come through unchanged.
  auto parsed = ParseSettings({"--config", (folder.path() / "limits.conf").string(), "--request-timeout", "3",
                               "--max-body-bytes=2048", "--threads", "6"},
                              error);
  ASSERT_TRUE(parsed) << error;
  const ServerSettings& p = parsed->settings;
  EXPECT_EQ(std::vector<int>({p.threads, p.workers, p.maxConnections, p.keepAliveSeconds,
                              p.requestTimeoutSeconds, p.maxBodyBytes}),
            std::vector<int>({6, 2, 50, 5, 3, 2048}));

  // The message must start with the setting's name without its dashes, as in "workers must be ".
  // The error string is shared by all rounds, but the names differ, so a message left from an
  // earlier round cannot satisfy the check.
  for (const auto& [flag, value] :
       std::vector<std::pair<std::string, std::string>>{{"workers", "0"},
                                                        {"max-connections", "0"},
                                                        {"keep-alive-seconds", "0"},
                                                        {"request-timeout", "3601"},
                                                        {"max-body-bytes", "1023"},
                                                        {"threads", "1025"}}) {
    EXPECT_FALSE(ParseSettings({"--" + flag, value}, error)) << flag;
    EXPECT_TRUE(error.starts_with(flag + " must be ")) << error;
  }
}

TEST(ContentServerSettings, RefusesWhatItCannotUse) {
  testing::TemporaryFolder folder;
  folder.Write("typo.conf", "prot = 80\n");
  folder.Write("bare.conf", "content\n");
  folder.Write("badport.conf", "port = 80x\n");
  auto in = [&](const char* name) { return (folder.path() / name).string(); };
  struct Case {
    std::vector<std::string> arguments;
    std::string errorPart;
  };
  // "-1" after --port is taken as its value and fails the range check, and is not read as another
  // flag. "80 " is refused as a flag value, although padding around a value in the config file is
  // dropped. Mistakes in the layout or keys of a file are reported with its name and line, as in
  // typo.conf:1:, while a bad port there gets the same wording as a bad flag.
  const std::vector<Case> cases = {
      {{"--prot", "80"}, "unknown flag --prot"},
      {{"--port"}, "--port needs a value"},
      {{"--port", "65536"}, "port must be"},
      {{"--port", "-1"}, "port must be"},
      {{"--port", "80 "}, "port must be"},
      {{"--threads", "-1"}, "threads must be"},
      {{"--content="}, "content must not be empty"},
      {{"serve"}, "unexpected argument serve"},
      {{"--config", in("absent.conf")}, "cannot read config file"},
      {{"--config", in("typo.conf")}, "typo.conf:1:"},
      {{"--config", in("bare.conf")}, "bare.conf:1:"},
      {{"--config", in("badport.conf")}, "port must be"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseSettings(c.arguments, error)) << c.errorPart;
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
  }
  std::string error;
  // Asking for help is not a refusal: a result comes back with help set, so the caller must look
  // at that before using the settings.
  auto help = ParseSettings({"--help"}, error);
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->help);
}

}  // namespace
}  // namespace ww::content
