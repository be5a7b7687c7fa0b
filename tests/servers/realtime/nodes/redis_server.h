// A redis-server of the test's own on a free loopback port, saving nothing, killed at the end; and
// a blocking client for what a test writes or reads in Redis directly.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "servers/realtime/directory/redis_protocol.h"
#include "servers/support/program.h"

namespace ww::realtime::testing {

class RedisServer {
 public:
  // Empty when it is ready; otherwise why it is not.
  std::string Start(int port = 0);
  // Ends the server at once, as a crash would.
  void Kill();
  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  // Sends one command and waits for its reply, 5 s at most.
  std::optional<RedisReply> Command(const std::vector<std::string>& arguments) const;

 private:
  std::unique_ptr<server::testing::Program> program_;
  int port_ = 0;
};

}  // namespace ww::realtime::testing
