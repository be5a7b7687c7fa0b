// Resolve, connect, handshake, read and write of the WebSocket client, all on its I/O thread.
#include "platform/net/websocket_connection.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <thread>

namespace ww::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

namespace {

// How long a closing connection waits for the service to answer its close frame.
constexpr auto kCloseGrace = std::chrono::seconds(1);

// Runs one WebSocket connection as a chain of asynchronous steps on a thread of its own: resolve,
// connect, handshake, then a read loop beside a queue of writes. Each completion handler starts
// the next step, and an error in any of them leads to End, which reports the reason and stops the
// loop. The owner's thread only posts work to that loop, so the state in Impl needs no lock.
// Callbacks run on the I/O thread.
std::chrono::steady_clock::duration Seconds(double seconds) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(seconds));
}

}  // namespace

std::optional<WebSocketAddress> ParseWebSocketUrl(std::string_view url, std::string& error) {
  constexpr std::string_view kScheme = "ws://";
  if (url.starts_with("wss://")) {
    error = "wss:// is not supported by this client; reach the service over ws:// (TLS in front of it)";
    return std::nullopt;
  }
  if (!url.starts_with(kScheme)) {
    error = "a realtime address starts with ws://: " + std::string(url);
    return std::nullopt;
  }
  url.remove_prefix(kScheme.size());
  const auto slash = url.find('/');
  std::string_view authority = url.substr(0, slash);
  WebSocketAddress address{"", "80", slash == std::string_view::npos ? "/" : std::string(url.substr(slash))};
  std::string_view host = authority;
  // Brackets keep the colons of an IPv6 host apart from the port's. For "[::1]:8080" the host
  // becomes "::1" and ":8080" is left over for the port. In both branches whatever follows the
  // host stays in authority, and has to be empty or start with a colon.
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) {
      error = "unclosed [ in " + std::string(authority);
      return std::nullopt;
    }
    host = authority.substr(1, close - 1);
    authority.remove_prefix(close + 1);
  } else {
    host = authority.substr(0, authority.find(':'));
    authority.remove_prefix(host.size());
  }
  if (authority.starts_with(':')) address.port = authority.substr(1);
  address.host = host;
  const bool digits =
      !address.port.empty() && address.port.find_first_not_of("0123456789") == std::string::npos;
  if (address.host.empty() || !digits || (authority.size() > 0 && !authority.starts_with(':'))) {
    error = "cannot read host and port of " + std::string(url);
    return std::nullopt;
  }
  return address;
}

struct WebSocketConnection::Impl {
  Impl(WebSocketAddress a, WebSocketCallbacks c, WebSocketOptions o)
      : address(std::move(a)), callbacks(std::move(c)), options(o) {}

  void Start();
  void OnResolved(const ErrorCode& error, const tcp::resolver::results_type& endpoints);
  void OnConnected(const ErrorCode& error);
  void OnHandshake(const ErrorCode& error);
  void Read();
  void Write();
  void BeginClose();
  void End(const std::string& reason);
  std::string Describe(const ErrorCode& error) const;

  WebSocketAddress address;
  WebSocketCallbacks callbacks;
  WebSocketOptions options;
  // Run by the one thread below, so handlers never overlap.
  asio::io_context io{1};
  tcp::resolver resolver{io};
  websocket::stream<beast::tcp_stream> ws{io};
  asio::steady_timer giveUp{io};
  beast::flat_buffer buffer;
  std::deque<std::string> outbox;
  bool open = false;
  // True while a frame or the close frame is being written; the stream allows one such operation
  // at a time.
  bool writing = false;
  bool closing = false;
  bool ended = false;
  std::thread thread;
};

void WebSocketConnection::Impl::Start() {
  resolver.async_resolve(address.host, address.port,
                         [this](const ErrorCode& error, const tcp::resolver::results_type& endpoints) {
                           OnResolved(error, endpoints);
                         });
}

void WebSocketConnection::Impl::OnResolved(const ErrorCode& error,
                                           const tcp::resolver::results_type& endpoints) {
  if (error) return End(Describe(error));
  beast::get_lowest_layer(ws).expires_after(Seconds(options.connectTimeoutSeconds));
  beast::get_lowest_layer(ws).async_connect(
      endpoints, [this](const ErrorCode& e, const tcp::endpoint&) { OnConnected(e); });
}

void WebSocketConnection::Impl::OnConnected(const ErrorCode& error) {
  if (error) return End(Describe(error));
  ErrorCode ignored;
  beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true), ignored);
  // The WebSocket stream has timeouts of its own, set next; the connect deadline of the layer
  // below must not go on running beside them.
  beast::get_lowest_layer(ws).expires_never();
  // The idle limit is doubled because the stream pings after half of it: with idleTimeoutSeconds
  // at 15, a silent service is pinged after 15 seconds and given up after 30.
  websocket::stream_base::timeout timeout{Seconds(options.connectTimeoutSeconds),
                                          Seconds(options.idleTimeoutSeconds * 2), true};
  ws.set_option(timeout);
  ws.read_message_max(options.maximumFrameBytes);
  ws.binary(true);
  ws.auto_fragment(false);
  const std::string host = address.host + ":" + address.port;
  ws.async_handshake(host, address.path, [this](const ErrorCode& e) { OnHandshake(e); });
}

void WebSocketConnection::Impl::OnHandshake(const ErrorCode& error) {
  if (error) return End(Describe(error));
  open = true;
  if (callbacks.opened) callbacks.opened();
  // The handshake may already have succeeded when the cancel in BeginClose came, so closing starts
  // again on the open stream.
  if (closing) return BeginClose();
  Read();
  Write();
}

void WebSocketConnection::Impl::Read() {
  ws.async_read(buffer, [this](const ErrorCode& error, std::size_t) {
    if (error) return End(Describe(error));
    const auto data = buffer.cdata();
    if (callbacks.frame)
      callbacks.frame(std::string_view(static_cast<const char*>(data.data()), data.size()));
    // Ends the life of the view given to the frame callback, which has to copy what it wants to
    // keep.
    buffer.clear();
    Read();
  });
}

void WebSocketConnection::Impl::Write() {
  // Called after each new frame, after each finished write and once the handshake is done, so
  // frames queued early wait here for the connection. An empty queue is also the moment a pending
  // close goes ahead.
  if (!open || writing || ended || outbox.empty()) {
    if (open && !writing && !ended && closing) BeginClose();
    return;
  }
  writing = true;
  // The buffer only refers to the string, so the frame stays at the front of the outbox until the
  // write ends. Appending to a deque does not move it.
  ws.async_write(asio::buffer(outbox.front()), [this](const ErrorCode& error, std::size_t) {
    writing = false;
    outbox.pop_front();
    if (error) return End(Describe(error));
    Write();
  });
}

// Asked for by the owner going away: sends what is queued, then the close frame, and gives up on
// the service's answer after a moment.
void WebSocketConnection::Impl::BeginClose() {
  closing = true;
  giveUp.expires_after(kCloseGrace);
  giveUp.async_wait([this](const ErrorCode& error) {
    if (!error) End("closed by the client");
  });
  if (!open) {
    // No close frame can be sent yet. The cancelled step completes with an error instead, and its
    // handler calls End.
    resolver.cancel();
    beast::get_lowest_layer(ws).cancel();
    return;
  }
  // The write under way comes back here through Write once the queue is empty. Each call restarts
  // the grace period.
  if (writing || !outbox.empty()) return;
  writing = true;
  ws.async_close(websocket::close_code::normal, [this](const ErrorCode&) {
    writing = false;
    End("closed by the client");
  });
}

void WebSocketConnection::Impl::End(const std::string& reason) {
  // A failing read, a failing write, the close and the timer can each arrive here; the first one
  // gives the reason, and closed is reported once.
  if (ended) return;
  ended = true;
  open = false;
  giveUp.cancel();
  ErrorCode ignored;
  beast::get_lowest_layer(ws).socket().close(ignored);
  if (callbacks.closed) callbacks.closed(reason);
  // Nothing is left to do; stopping now also ends the stream's own timers, which would otherwise
  // keep the thread until they ran out.
  io.stop();
}

std::string WebSocketConnection::Impl::Describe(const ErrorCode& error) const {
  if (error == websocket::error::closed) {
    const auto& reason = ws.reason();
    if (!reason.reason.empty()) return std::string(reason.reason.data(), reason.reason.size());
    return "closed by the service (code " + std::to_string(reason.code) + ")";
  }
  if (closing) return "closed by the client";
  return address.host + ":" + address.port + ": " + error.message();
}

WebSocketConnection::WebSocketConnection(WebSocketAddress address, WebSocketCallbacks callbacks,
                                         WebSocketOptions options)
    : impl_(std::make_unique<Impl>(std::move(address), std::move(callbacks), options)) {
  Impl* impl = impl_.get();
  // Posted before the thread starts, because run returns at once when it finds no work.
  asio::post(impl->io, [impl] { impl->Start(); });
  impl->thread = std::thread([impl] { impl->io.run(); });
}

WebSocketConnection::~WebSocketConnection() {
  Impl* impl = impl_.get();
  asio::post(impl->io, [impl] {
    // Cleared on the I/O thread, so no callback is running at that moment and none follows. The
    // join then waits for the loop to stop, which is why the connection must not be destroyed from
    // inside one of its own callbacks. If it has already ended, the loop is stopped, this handler
    // does not run and the join returns.
    impl->callbacks = {};
    if (!impl->ended) impl->BeginClose();
  });
  impl->thread.join();
}

void WebSocketConnection::Send(std::string frame) {
  Impl* impl = impl_.get();
  asio::post(impl->io, [impl, frame = std::move(frame)]() mutable {
    // Frames that come after closing has begun are dropped without a report.
    if (impl->ended || impl->closing) return;
    impl->outbox.push_back(std::move(frame));
    impl->Write();
  });
}

}  // namespace ww::net
