// One connection to Redis on the protocol loop: commands are queued and answered in order through
// their callbacks, nothing ever blocks the loop, and a connection that fails or goes quiet is
// dropped, logged and tried again until the node stops. A connection may instead take pub/sub
// pushes, which then go to one handler.
#pragma once

#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "servers/common/server_log.h"
#include "servers/realtime/directory/redis_protocol.h"

namespace ww::realtime {

class RedisConnection {
 public:
  using Clock = std::chrono::steady_clock;
  // The reply, or null when none will come (not connected, or the connection was lost).
  using Done = std::function<void(const RedisReply* reply)>;
  struct Timing {
    Clock::duration retry;  // between attempts
    // How long a reply or a connection attempt may take before the connection counts as lost.
    Clock::duration replyTimeout = std::chrono::seconds(5);
  };

  // `name` says in log lines which connection it is.
  RedisConnection(boost::asio::io_context& loop, std::string host, std::string port, std::string name,
                  Timing timing, server::LogSink log);
  ~RedisConnection();
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  // Runs after each connection is made, before anything else is read.
  void OnConnected(std::function<void()> handler) { onConnected_ = std::move(handler); }
  // Every reply but that of a PING goes here instead of to a callback: for a connection that
  // subscribes, whose PINGs show that it still hears Redis.
  void OnPush(std::function<void(const RedisReply& reply)> handler) { onPush_ = std::move(handler); }

  void Start();
  // Closes the connection; callbacks still waiting get null, after this call returns.
  void Stop();
  bool connected() const { return state_ == State::kConnected; }

  // Sent at once, or once the attempt under way connects; between attempts answered null at once.
  void Command(const std::vector<std::string>& arguments, Done done = {});

 private:
  enum class State { kWaiting, kConnecting, kConnected, kStopped };
  struct Pending {
    Done done;
    Clock::time_point sent;
  };

  void Connect();
  void OnConnect(const boost::system::error_code& error);
  void Read();
  void OnRead(const boost::system::error_code& error, std::size_t bytes);
  void Write();
  void Watch();
  void Fail(const std::string& reason);
  void FailPending();
  std::string Where() const { return name_ + " " + host_ + ":" + port_; }
  // Closing or destroying the socket and timers still runs their handlers, later, on the loop;
  // each handler holds this and does nothing once the connection is gone.
  std::weak_ptr<const bool> Alive() const { return alive_; }

  boost::asio::io_context& loop_;
  std::string host_;
  std::string port_;
  std::string name_;
  Timing timing_;
  server::LogSink log_;
  std::function<void()> onConnected_;
  std::function<void(const RedisReply&)> onPush_;

  boost::asio::ip::tcp::resolver resolver_;
  boost::asio::ip::tcp::socket socket_;
  boost::asio::steady_timer retry_;
  boost::asio::steady_timer watchdog_;
  State state_ = State::kWaiting;
  // Completions of an earlier connection find a different number and are ignored.
  std::uint64_t attempt_ = 0;
  Clock::time_point attemptStarted_{};
  bool quietFailures_ = false;  // the failure of this series of attempts has been logged
  RedisReader reader_;
  std::deque<Pending> pending_;
  std::string outgoing_;
  std::string writing_;
  std::array<char, 16 * 1024> input_{};
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace ww::realtime
