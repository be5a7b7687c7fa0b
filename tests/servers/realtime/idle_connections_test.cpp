// Ten thousand idle connections on the real program: it holds them all with bounded memory per
// connection (printed for the record) and still answers a newcomer at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <iostream>

#include "servers/realtime/fixture.h"
#include "servers/support/program.h"

namespace ww::realtime::testing {
namespace {

using server::testing::Program;

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace wire = services::wire;
using tcp = asio::ip::tcp;

constexpr long kWanted = 10000;
constexpr long kSpareDescriptors = 200;
// Far above what a connection needs; a leak or a per-connection buffer left behind breaks it.
// AddressSanitizer's red zones and shadow memory make every allocation several times larger.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kMaximumBytesPerConnection = 128 * 1024;
#else
constexpr long kMaximumBytesPerConnection = 32 * 1024;
#endif
constexpr std::size_t kInFlight = 256;  // connections opening at once, to stay inside the backlog

// Connects, says hello, waits for the welcome, then keeps reading so that pings are answered.
class IdleClient {
 public:
  IdleClient(asio::io_context& io, tcp::endpoint server, std::function<void(bool)> done)
      : ws_(io), server_(server), done_(std::move(done)) {}

  void Open() {
    beast::get_lowest_layer(ws_).async_connect(server_, [this](const beast::error_code& error) {
      if (error) return Finish(false);
      ws_.async_handshake("127.0.0.1", "/rooms", [this](const beast::error_code& e) {
        if (e) return Finish(false);
        ws_.binary(true);
        hello_ = wire::EncodeFrame(wire::ClientMessage(wire::Hello{wire::kProtocolVersion, "wordward", "1"}));
        ws_.async_write(asio::buffer(hello_), [this](const beast::error_code& w, std::size_t) {
          if (w) return Finish(false);
          ReadWelcome();
        });
      });
    });
  }

 private:
  void ReadWelcome() {
    ws_.async_read(buffer_, [this](const beast::error_code& error, std::size_t) {
      if (error) return Finish(false);
      const auto decoded = wire::DecodeServerFrame(beast::buffers_to_string(buffer_.data()));
      buffer_.consume(buffer_.size());
      Finish(decoded.ok() && decoded.messages.size() == 1 &&
             std::holds_alternative<wire::Welcome>(decoded.messages[0]));
      ws_.async_read(buffer_, [](const beast::error_code&, std::size_t) {});
    });
  }
  void Finish(bool welcomed) {
    if (auto done = std::exchange(done_, nullptr)) done(welcomed);
  }

  websocket::stream<beast::tcp_stream> ws_;
  tcp::endpoint server_;
  std::function<void(bool)> done_;
  beast::flat_buffer buffer_;
  std::string hello_;
};

// How many connections the test process can open, after raising its own limit.
long AffordableConnections() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  const rlim_t wanted = static_cast<rlim_t>(kWanted + kSpareDescriptors);
  if (limit.rlim_cur < wanted) {
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  return std::min<long>(kWanted, static_cast<long>(limit.rlim_cur) - kSpareDescriptors);
}

TEST(RealtimeIdleConnections, TenThousandAreHeldWithBoundedMemory) {
  const long count = AffordableConnections();
  ASSERT_GT(count, 1000) << "the open-file limit allows too few connections to measure";
  Program program(WW_REALTIME_PROGRAM,
                  {"--port", "0", "--max-connections", std::to_string(count + 1), "--idle-timeout", "600"});
  const int port = program.WaitForPort();
  ASSERT_GT(port, 0);
  const long before = program.ResidentBytes();

  asio::io_context io;
  const tcp::endpoint server(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
  std::vector<std::unique_ptr<IdleClient>> clients;
  long started = 0;
  long welcomed = 0;
  long failed = 0;
  std::function<void()> openNext = [&] {
    if (started >= count) return;
    ++started;
    clients.push_back(std::make_unique<IdleClient>(io, server, [&](bool ok) {
      ++(ok ? welcomed : failed);
      openNext();
    }));
    clients.back()->Open();
  };
  for (std::size_t i = 0; i < kInFlight; ++i) openNext();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (welcomed + failed < count && std::chrono::steady_clock::now() < deadline)
    io.run_one_for(std::chrono::milliseconds(100));
  ASSERT_EQ(welcomed, count) << failed << " failed";

  const long after = program.ResidentBytes();
  const long perConnection = (after - before) / count;
  std::cout << "idle connections held: " << count << "; server memory " << before / 1024 << " KiB before, "
            << after / 1024 << " KiB after: " << perConnection << " bytes per connection\n";
  EXPECT_LT(perConnection, kMaximumBytesPerConnection);

  RawClient newcomer;
  ASSERT_TRUE(newcomer.Connect(port));
  newcomer.Hello();
  newcomer.Send(wire::Ping{1});
  EXPECT_TRUE(newcomer.NextOf<wire::Pong>(2));
  kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.WaitForExit(), 0);
}

}  // namespace
}  // namespace ww::realtime::testing
