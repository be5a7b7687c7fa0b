// A binary WebSocket client connection (Boost.Beast) on an I/O thread of its own: frames go out
// from any thread, and what arrives is handed to callbacks on the I/O thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ww::net {

struct WebSocketAddress {
  std::string host;
  std::string port;
  std::string path;
};

// "ws://host[:port][/path]"; hosts may be names, IPv4 or [IPv6]. Nullopt with the reason in error.
std::optional<WebSocketAddress> ParseWebSocketUrl(std::string_view url, std::string& error);

struct WebSocketCallbacks {
  std::function<void()> opened;
  std::function<void(std::string_view frame)> frame;
  // Once, whether the connection opened or not.
  std::function<void(const std::string& reason)> closed;
};

struct WebSocketOptions {
  double connectTimeoutSeconds = 10;
  double idleTimeoutSeconds = 30;  // silence before a ping, and twice that before giving up
  std::size_t maximumFrameBytes = std::size_t{64} << 20;
};

class WebSocketConnection {
 public:
  WebSocketConnection(WebSocketAddress address, WebSocketCallbacks callbacks, WebSocketOptions options = {});
  // Closes with a closing handshake, waiting for it a moment at most.
  ~WebSocketConnection();
  WebSocketConnection(const WebSocketConnection&) = delete;
  WebSocketConnection& operator=(const WebSocketConnection&) = delete;

  // One binary frame; frames sent before the connection opens wait for it.
  void Send(std::string frame);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ww::net
