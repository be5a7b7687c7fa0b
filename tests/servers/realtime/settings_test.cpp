// The realtime service's settings: defaults, flags, the config file, and what is refused.
#include "servers/realtime/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ww::realtime {
namespace {

// Wraps ParseSettings for the tests. The list holds the arguments without a program name. The
// reason goes to a local string first because most callers pass no error pointer; a given one is
// overwritten on success too.
std::optional<ParsedSettings> Parse(std::vector<std::string> arguments, std::string* error = nullptr) {
  std::string problem;
  auto parsed = ParseSettings(arguments, problem);
  if (error) *error = problem;
  return parsed;
}

TEST(RealtimeSettingsTest, DefaultsWorkOnLoopback) {
  const auto parsed = Parse({});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->settings.bind, "127.0.0.1");
  EXPECT_EQ(parsed->settings.port, 8490);
  EXPECT_TRUE(parsed->settings.applications.empty());
  // CheckSettings reports a problem as text, so an empty result means accepted. A default-built
  // struct has to pass as well as a parsed one.
  EXPECT_EQ(CheckSettings(ServerSettings{}), "");
}

TEST(RealtimeSettingsTest, FlagsAndTheConfigFileSetEveryLimitAndFlagsWin) {
  const auto config = std::filesystem::path(::testing::TempDir()) / "realtime.conf";
  // The unnamed stream is closed at the end of this statement, which puts the text on disk before
  // Parse opens the file. The text mixes a comment line, keys with and without spaces around the
  // equals sign, and a trailing space after a value.
  std::ofstream(config) << "# limits\nport = 9000\nmax-connections = 20\n"
                           "applications = wordward, other \nmessages-per-second=50\n"
                           "redis = [::1]:6379\nnode-id = node-7\nroom-target = 500\nchat-messages = 3\n";
  // Both spellings of a flag are used, --port=0 and --bind with its value as the next argument.
  // The port is set twice, 9000 in the file and 0 here, and the 0 has to survive; 0 also shows
  // that a zero is not mistaken for an unset value.
  const auto parsed = Parse({"--config", config.string(), "--port=0", "--bind", "::1", "--send-queue-bytes",
                             "2000000", "--max-stored-bytes", "1000", "--loops", "4", "--public-url",
                             "ws://rooms.example:8490/", "--voice-bytes-per-second", "6000"});
  ASSERT_TRUE(parsed);
  const ServerSettings& s = parsed->settings;
  EXPECT_EQ(s.port, 0);
  EXPECT_EQ(s.bind, "::1");
  EXPECT_EQ(s.maxConnections, 20);
  EXPECT_EQ(s.messagesPerSecond, 50);
  EXPECT_EQ(s.sendQueueBytes, 2000000);
  EXPECT_EQ(s.maxStoredBytes, 1000);
  EXPECT_EQ(s.loops, 4);
  // The file's value is "wordward, other " and the names come out bare, so the blanks after the
  // comma and at the end of the line must be trimmed.
  EXPECT_EQ(s.applications, (std::vector<std::string>{"wordward", "other"}));
  EXPECT_EQ(s.redis, "[::1]:6379");
  EXPECT_EQ(s.nodeId, "node-7");
  EXPECT_EQ(s.publicUrl, "ws://rooms.example:8490/");
  EXPECT_EQ(s.roomTarget, 500);
  // Neither the file nor the flags set this one or chatWindowSeconds below, so their defaults must
  // stay although the related room target and chat message count were changed.
  EXPECT_EQ(s.connectionTarget, 0);
  EXPECT_EQ(s.chatMessages, 3);
  EXPECT_EQ(s.chatWindowSeconds, 5);
  EXPECT_EQ(s.voiceBytesPerSecond, 6000);
}

TEST(RealtimeSettingsTest, OneNodeNeedsNoRedis) {
  const auto parsed = Parse({});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->settings.redis, "");
  EXPECT_EQ(parsed->settings.nodeId, "") << "drawn at start";
  EXPECT_EQ(parsed->settings.publicUrl, "") << "the node's own address";
}

TEST(RealtimeSettingsTest, HostAndPortAreSplitForNamesAndBothAddressFamilies) {
  // An IPv6 address needs brackets: in "::1:6380" nothing tells the port from the last group of
  // the address. The brackets are stripped from the host. Ports run from 1 to 65535, so 0 and
  // 65536 sit just outside, and "63x" must not be read as 63.
  const struct {
    std::string text;
    bool ok;
    std::string host;
    std::string port;
  } cases[] = {
      {"127.0.0.1:6379", true, "127.0.0.1", "6379"},
      {"redis.local:1", true, "redis.local", "1"},
      {"[::1]:6380", true, "::1", "6380"},
      {"::1:6380", false, "", ""},
      {"redis", false, "", ""},
      {":6379", false, "", ""},
      {"host:0", false, "", ""},
      {"host:65536", false, "", ""},
      {"[]:6379", false, "", ""},
      {"host:63x", false, "", ""},
  };
  for (const auto& c : cases) {
    // Fresh strings for each case: a refused text must leave both empty. "[]:6379" has a good
    // port, which still may not be written when the host is missing.
    std::string host, port;
    EXPECT_EQ(SplitHostPort(c.text, host, port), c.ok) << c.text;
    EXPECT_EQ(host, c.host) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
}

TEST(RealtimeSettingsTest, WhatCannotWorkIsRefusedWithTheReason) {
  const auto config = std::filesystem::path(::testing::TempDir()) / "broken.conf";
  std::ofstream(config) << "port = 1\nsecret = x\n";
  // Each case breaks one rule, several just past a bound: 65 characters where 64 are allowed, 399
  // where 400 is the least. The last one is a number that is refused for its relation to other
  // limits, not for its own range.
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"--port", "70000"}, "port must be a whole number from 0 to 65535"},
      {{"--port", "12ab"}, "port must be a whole number from 0 to 65535"},
      {{"--max-connections", "0"}, "max-connections must be a whole number from 1 to 1048576"},
      {{"--bind", ""}, "bind must not be empty"},
      {{"--loops", "-1"}, "loops must be a whole number from 0 to 1024"},
      {{"--redis", "localhost"}, "redis must be HOST:PORT with a port from 1 to 65535"},
      {{"--node-id", "a:b"}, "node-id must be 1 to 64 letters, digits, '-' or '_'"},
      {{"--node-id", std::string(65, 'a')}, "node-id must be 1 to 64 letters, digits, '-' or '_'"},
      {{"--public-url", "http://rooms.example/"}, "public-url must start with ws://"},
      {{"--voice-bytes-per-second", "399"},
       "voice-bytes-per-second must be a whole number from 400 to 16777216"},
      {{"--chat-window-seconds", "0"}, "chat-window-seconds must be a whole number from 1 to 86400"},
      {{"--frobnicate", "1"}, "unknown flag --frobnicate"},
      {{"--port"}, "--port needs a value"},
      {{"stray"}, "unexpected argument stray"},
      {{"--config", "/nonexistent/realtime.conf"}, "cannot read config file /nonexistent/realtime.conf"},
      {{"--config", config.string()}, config.string() + ":2: expected key = value with a key of the usage"},
      {{"--send-queue-bytes", "100000"},
       "send-queue-bytes must be at least 409600 (two messages, the properties and the stored bytes), or a "
       "joiner would be dropped"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.arguments, &error)) << c.arguments.front();
    // The text is compared whole, so rewording an error or changing a limit in the settings means
    // changing the table too.
    EXPECT_EQ(error, c.error);
  }
}

TEST(RealtimeSettingsTest, TheUsageNamesEveryFlag) {
  const std::string usage = SettingsUsage();
  // The list is kept by hand: a new flag is checked here once it is added.
  for (const char* flag :
       {"--port", "--bind", "--config", "--max-connections", "--max-message-bytes", "--messages-per-second",
        "--send-queue-bytes", "--max-stored-messages", "--loops", "--redis", "--node-id", "--public-url",
        "--chat-messages", "--chat-window-seconds", "--voice-bytes-per-second"})
    EXPECT_NE(usage.find(flag), std::string::npos) << flag;
  // Asking for help counts as a successful parse with help set, not as an error. The assertion
  // also guards the dereference below.
  ASSERT_TRUE(Parse({"--help"}));
  EXPECT_TRUE(Parse({"--help"})->help);
}

}  // namespace
}  // namespace ww::realtime
