// Starting redis-server and talking to it over a plain blocking socket.
#include "servers/realtime/nodes/redis_server.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <regex>

#include <sys/socket.h>
#include <sys/time.h>

namespace ww::realtime::testing {

using boost::asio::ip::tcp;

namespace {

// Binding to port 0 makes the system pick an unused loopback port. The acceptor closes on return,
// which leaves that port for redis-server to bind.
int FreePort() {
  boost::asio::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
  return acceptor.local_endpoint().port();
}

}  // namespace

std::string RedisServer::Start(int port) {
  const std::string executable = WW_REDIS_SERVER;
  if (executable.empty()) return "redis-server was not found when the tests were configured: run ./setup";
  // port_ outlives Kill, so passing port() back in brings a server up again at the same address.
  port_ = port != 0 ? port : FreePort();
  // The new Program is built before the assignment drops an old one, so a restart on the same port
  // needs Kill first. With snapshots and the append-only file both off, such a restart comes up
  // empty.
  program_ = std::make_unique<server::testing::Program>(
      executable, std::vector<std::string>{"--port", std::to_string(port_), "--bind", "127.0.0.1", "--save",
                                           "", "--appendonly", "no", "--dir", ::testing::TempDir(),
                                           "--logfile", "/dev/stderr"});
  if (!program_->WaitForLine(std::regex("Ready to accept connections")))
    return "redis-server did not start on port " + std::to_string(port_);
  return {};
}

void RedisServer::Kill() { program_.reset(); }

// Each call opens a connection of its own, so nothing bound to a connection carries over to the
// next call. An error that Redis answers comes back as a reply of type kError; nullopt means that
// no whole reply was had.
std::optional<RedisReply> RedisServer::Command(const std::vector<std::string>& arguments) const {
  boost::asio::io_context io;
  tcp::socket socket(io);
  boost::system::error_code error;
  socket.connect(
      tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port_)), error);
  if (error) return std::nullopt;
  const timeval timeout{5, 0};
  setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  boost::asio::write(socket, boost::asio::buffer(EncodeRedisCommand(arguments)), error);
  RedisReader reader;
  char buffer[4096];
  // One reply may take several reads, so the reader is asked before each of them. A failed write
  // skips the loop, and a closed connection ends it.
  while (!error) {
    if (auto reply = reader.Next()) return reply;
    const std::size_t got = socket.read_some(boost::asio::buffer(buffer), error);
    reader.Feed(std::string_view(buffer, got));
  }
  return std::nullopt;
}

}  // namespace ww::realtime::testing
