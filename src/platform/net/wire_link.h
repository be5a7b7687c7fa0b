// A connection to one endpoint of the realtime service in its wire format: frames are decoded on
// the connection's I/O thread and handed over in arrival order, each tagged with the connection it
// came from, so that nothing a replaced or ended connection still delivers is applied; and a wait,
// by ping and pong, until the service has answered everything sent so far.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

#include "platform/net/websocket_connection.h"
#include "platform/services/realtime/wire.h"

namespace ww::net {

// The address of an endpoint below the service's base address ("ws://host:port/", or the rooms
// address "ws://host:port/rooms", which is what the game's settings hold).
std::string EndpointUrl(std::string base, std::string_view endpoint);

class WireLink {
 public:
  static constexpr double kMaximumWaitSeconds = 10;

  struct Closed {
    std::string reason;
  };
  using Item = std::variant<services::wire::ServerMessage, Closed>;

  explicit WireLink(WebSocketOptions options) : options_(options) {}
  ~WireLink();
  WireLink(const WireLink&) = delete;
  WireLink& operator=(const WireLink&) = delete;

  // Replaces any connection with one to that address; an unusable address is handed over as Closed.
  void Open(const std::string& url);
  // Lets the connection go: nothing it still delivers is handed over.
  void Drop();
  // Drops the connection, and hands over Closed with that reason before anything else.
  void End(const std::string& reason);
  // Whether there is a connection: from Open until Drop or End.
  bool active() const { return connection_ != nullptr; }
  // Whether the connection has closed, though its Closed may not have been handed over yet.
  bool closed();

  void Send(const services::wire::ClientMessage& message);
  // Blocks in real time until the service has answered everything sent so far, the connection has
  // ended, or the time is up; false then.
  bool WaitForReplies(double timeoutSeconds);
  // Waits as WaitForReplies when something was sent since the last time.
  void SettleIfSent();
  // Runs `apply` on what has arrived, in order, skipping what a connection before the current one
  // delivered (`apply` may open, drop or end the connection).
  void Drain(const std::function<void(Item& item)>& apply);

 private:
  struct Inbound {
    std::uint64_t generation;
    Item item;
  };
  // What the I/O thread knows of the current connection.
  struct State {
    std::uint64_t generation = 0;
    bool opened = false;
    bool closed = false;
    std::uint32_t pong = 0;
  };

  void OnFrame(std::uint64_t generation, std::string_view frame);
  void OnClosed(std::uint64_t generation, const std::string& reason);

  WebSocketOptions options_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Inbound> inbox_;
  State state_;
  std::unique_ptr<WebSocketConnection> connection_;
  std::uint64_t generation_ = 0;
  std::uint32_t pingSequence_ = 0;
  bool unsettled_ = false;
};

}  // namespace ww::net
