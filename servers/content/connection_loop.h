// One I/O thread of the content server with the connections it serves. Rather than a timer per
// connection, it looks over its connections a few times a second and closes those past their
// deadline, so that a slow or silent client costs a socket and nothing else.
#pragma once

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_map>

namespace ww::content {

class HttpConnection;

class ConnectionLoop {
 public:
  using Clock = std::chrono::steady_clock;

  // `open` counts the connections of every loop; a connection leaves it when it is forgotten.
  explicit ConnectionLoop(std::atomic<std::size_t>& open);
  ~ConnectionLoop();
  ConnectionLoop(const ConnectionLoop&) = delete;
  ConnectionLoop& operator=(const ConnectionLoop&) = delete;

  boost::asio::io_context& context() { return context_; }
  void Run();
  void Join();

  // On the loop: holds and serves the connection until it is forgotten.
  void Adopt(std::shared_ptr<HttpConnection> connection);
  // On the loop: the connection has closed.
  void Forget(HttpConnection& connection);
  // From any thread: idle connections close now, the others once their reply is written or the
  // grace is over; the thread then ends.
  void Stop(Clock::duration grace);

 private:
  void ScheduleSweep();
  void Sweep();
  void EndIfDone();

  boost::asio::io_context context_{1};
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> guard_;
  boost::asio::steady_timer sweep_{context_};
  std::atomic<std::size_t>& open_;
  std::unordered_map<HttpConnection*, std::shared_ptr<HttpConnection>> connections_;
  std::optional<Clock::time_point> stopBy_;
  std::thread thread_;
};

}  // namespace ww::content
