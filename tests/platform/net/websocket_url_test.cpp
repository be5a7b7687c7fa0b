// Reading ws:// addresses into host, port and path, and refusing what the client cannot reach.
#include <gtest/gtest.h>

#include "platform/net/websocket_connection.h"

namespace ww::net {
namespace {

TEST(WebSocketUrlTest, ReadsHostPortAndPath) {
  const struct {
    const char* url;
    const char* host;
    const char* port;
    const char* path;
  } cases[] = {
      {"ws://127.0.0.1:8490/rooms", "127.0.0.1", "8490", "/rooms"},
      {"ws://example.org", "example.org", "80", "/"},
      {"ws://example.org/base/rooms?x=1", "example.org", "80", "/base/rooms?x=1"},
      {"ws://[::1]:9000/", "::1", "9000", "/"},
      {"ws://[::1]", "::1", "80", "/"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto address = ParseWebSocketUrl(c.url, error);
    // Stops the test on a refusal, because the result is dereferenced below.
    ASSERT_TRUE(address) << c.url << ": " << error;
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
    EXPECT_EQ(address->path, c.path);
  }
}

TEST(WebSocketUrlTest, RefusesWhatItCannotReach) {
  // Refused in turn are other schemes, a missing host, an empty port, a port with a letter in it
  // ("8o"), an unclosed bracket, text after the bracket and a second colon.
  for (const char* url : {"http://host/", "wss://host/", "ws://", "ws://:80/", "ws://host:/", "ws://host:8o/",
                          "ws://[::1/", "ws://[::1]x/", "ws://host:1:2/"}) {
    // Fresh for each address, so an earlier message cannot pass for this one's.
    std::string error;
    EXPECT_FALSE(ParseWebSocketUrl(url, error)) << url;
    EXPECT_FALSE(error.empty()) << url;
  }
}

}  // namespace
}  // namespace ww::net
