// What a hostile client costs the real program, from its own resident size: one that sends pings
// and never reads their pongs, and hellos that each name another long version.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>

#include "servers/realtime/fixture.h"
#include "servers/support/program.h"

namespace ww::realtime::testing {
namespace {

using server::testing::Program;
using Clock = std::chrono::steady_clock;
namespace wire = services::wire;

constexpr long kMegabyte = 1024 * 1024;

// Under AddressSanitizer, what a program frees waits in a quarantine of up to 256 MB before it is
// used again, which the bounds here would count: the programs started meanwhile get a small one.
class SmallQuarantine {
 public:
#if defined(__SANITIZE_ADDRESS__)
  SmallQuarantine() {
    const char* options = std::getenv("ASAN_OPTIONS");
    if (options) saved_ = options;
    const std::string small =
        saved_ + (saved_.empty() ? "" : ":") + "quarantine_size_mb=1:thread_local_quarantine_size_kb=64";
    setenv("ASAN_OPTIONS", small.c_str(), 1);
  }
  ~SmallQuarantine() {
    if (saved_.empty()) {
      unsetenv("ASAN_OPTIONS");
    } else {
      setenv("ASAN_OPTIONS", saved_.c_str(), 1);
    }
  }

 private:
  std::string saved_;
#endif
};

// A bare TCP client that upgrades and then writes what it is given; a receive buffer of its own
// (in bytes) keeps the kernel from holding much for it when it does not read.
class BareClient {
 public:
  explicit BareClient(int port, int receiveBufferBytes = 0) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (receiveBufferBytes > 0)
      setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~BareClient() { close(fd_); }
  BareClient(const BareClient&) = delete;
  BareClient& operator=(const BareClient&) = delete;

  bool Upgrade() {
    const std::string request =
        "GET /rooms HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    if (!connected_ || send(fd_, request.data(), request.size(), MSG_NOSIGNAL) < 0) return false;
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos) {
      pollfd watch{fd_, POLLIN, 0};
      char byte = 0;
      if (poll(&watch, 1, 5000) != 1 || recv(fd_, &byte, 1, 0) != 1) return false;
      head.push_back(byte);
    }
    return head.starts_with("HTTP/1.1 101 ");
  }

  // Writes all of it and waits for the first bytes of an answer.
  bool Ask(const std::string& bytes) {
    if (send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
      return false;
    pollfd watch{fd_, POLLIN, 0};
    char answer[256];
    return poll(&watch, 1, 5000) == 1 && recv(fd_, answer, sizeof answer, 0) > 0;
  }

  // Sends pings as fast as the service takes them and reads nothing, until the service drops the
  // connection (true) or the time is up; `sample` runs between sends.
  bool FloodUntilDropped(Clock::duration limit, const std::function<void()>& sample) {
    std::string pings;
    while (pings.size() < 64 * 1024) pings += ClientFrame(0x89, std::string(125, 'p'));
    std::size_t at = 0;
    for (const auto deadline = Clock::now() + limit; Clock::now() < deadline;) {
      sample();
      pollfd watch{fd_, POLLOUT, 0};
      if (poll(&watch, 1, 10) != 1) continue;
      if ((watch.revents & (POLLERR | POLLHUP)) != 0) return true;
      const ssize_t sent = send(fd_, pings.data() + at, pings.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return true;
      // The buffer holds whole frames, so going round it keeps the stream framed.
      if (sent > 0) at = (at + static_cast<std::size_t>(sent)) % pings.size();
    }
    return false;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

TEST(RealtimeHostileClients, APingerThatNeverReadsIsDroppedWithinTenSecondsAtASmallCost) {
  [[maybe_unused]] const SmallQuarantine quarantine;
  Program program(WW_REALTIME_PROGRAM, {"--port", "0"});
  const int port = program.WaitForPort();
  ASSERT_GT(port, 0);
  const long before = program.ResidentBytes();
  BareClient pinger(port, 4096);
  ASSERT_TRUE(pinger.Upgrade());
  long peak = before;
  const auto start = Clock::now();
  EXPECT_TRUE(pinger.FloodUntilDropped(std::chrono::seconds(10),
                                       [&] { peak = std::max(peak, program.ResidentBytes()); }));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  std::cout << "pinger dropped after " << took.count() << " ms; server memory " << before / 1024
            << " KiB before, at most " << peak / 1024 << " KiB meanwhile\n";
  EXPECT_LT(peak - before, 150 * kMegabyte);
  EXPECT_TRUE(
      program.WaitForLine(std::regex("dropped a client that does not read: its send queue is full"), 5));
  kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.WaitForExit(), 0);
}

TEST(RealtimeHostileClients, ThreeThousandHellosOfDistinctLongVersionsLeaveLittleBehind) {
  [[maybe_unused]] const SmallQuarantine quarantine;
  Program program(WW_REALTIME_PROGRAM, {"--port", "0"});
  const int port = program.WaitForPort();
  ASSERT_GT(port, 0);
  const long before = program.ResidentBytes();
  for (int i = 0; i < 3000; ++i) {
    BareClient client(port);
    ASSERT_TRUE(client.Upgrade()) << i;
    std::string version = std::to_string(i);
    version.resize(60 * 1024, 'v');
    const auto hello =
        wire::EncodeFrame(wire::ClientMessage(wire::Hello{wire::kProtocolVersion, "wordward", version}));
    ASSERT_TRUE(client.Ask(ClientFrame(0x82, hello))) << "an answer to hello " << i;
  }
  RawClient last;
  ASSERT_TRUE(last.Connect(port));
  last.Hello();
  const long after = program.ResidentBytes();
  std::cout << "3000 hellos of 60 KB versions: server memory " << before / 1024 << " KiB before, "
            << after / 1024 << " KiB after\n";
  EXPECT_LT(after - before, 50 * kMegabyte);
  kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.WaitForExit(), 0);
}

}  // namespace
}  // namespace ww::realtime::testing
