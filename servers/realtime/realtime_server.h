// The realtime service: listens, accepts up to its connection limit, runs every connection and
// room on one event loop thread, and stops by telling every client why.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstddef>
#include <string>
#include <thread>
#include <unordered_set>

#include "servers/common/server_log.h"
#include "servers/realtime/hub.h"
#include "servers/realtime/session.h"
#include "servers/realtime/settings.h"

namespace ww::realtime {

class RealtimeServer final : private SessionOwner {
 public:
  static constexpr const char* kShutdownReason = "server shutting down";

  RealtimeServer(ServerSettings settings, server::LogSink log);
  ~RealtimeServer() override;
  RealtimeServer(const RealtimeServer&) = delete;
  RealtimeServer& operator=(const RealtimeServer&) = delete;

  // Binds, logs "listening on ADDRESS:PORT" and starts the loop; false with the reason logged.
  bool Start();
  // Closes every connection with a going-away reason, waits a moment for them, then returns.
  void Stop();

  int port() const { return port_; }
  // The base address clients are given: "ws://ADDRESS:PORT/".
  std::string url() const;
  std::size_t connections() const { return connections_.load(); }

 private:
  void Accept();
  void OnAccept(const boost::system::error_code& error, boost::asio::ip::tcp::socket socket);
  void ScheduleStats();
  void LogStats();
  void BeginStop();
  void EndStop();
  void Started(Session& session) override;
  void Finished(Session& session) override;
  std::string Address() const;

  ServerSettings settings_;
  server::LogSink log_;
  boost::asio::io_context loop_{1};
  Hub hub_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer retry_;
  boost::asio::steady_timer deadline_;
  boost::asio::steady_timer stats_;
  ServiceCounters counters_;
  std::uint64_t reportedDeliveries_ = 0;
  std::unordered_set<Session*> sessions_;
  std::atomic<std::size_t> connections_{0};
  bool stopping_ = false;
  bool atLimit_ = false;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace ww::realtime
