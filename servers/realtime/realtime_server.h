// The realtime service: listens, accepts up to its connection limit, runs the lobbies and rooms on
// the first of its event loops and spreads the connections over all of them, and stops by telling
// every client why.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "servers/common/server_log.h"
#include "servers/realtime/channel_hub.h"
#include "servers/realtime/directory/node_directory.h"
#include "servers/realtime/event_loop.h"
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

  // Binds, logs "listening on ADDRESS:PORT" and starts the loops; false with the reason logged.
  bool Start();
  // Closes every connection with a going-away reason, waits a moment for them, then returns.
  void Stop();

  int port() const { return port_; }
  // With several nodes and a room or connection target: the nodes it last read the loads of.
  std::size_t knownNodes() const;
  // The base address clients are given: "ws://ADDRESS:PORT/".
  std::string url() const;
  std::size_t connections() const { return connections_.load(); }
  // The name this node goes by in logs and in the directory: the settings' or one drawn at start.
  const std::string& nodeId() const { return settings_.nodeId; }

 private:
  void StartDirectory();
  // The ticket key of the settings' file; false, logged, when the file is unusable.
  bool LoadTicketKey();
  void Accept();
  void OnAccept(const boost::system::error_code& error, LoopSocket socket, EventLoop& home);
  void ScheduleStats();
  void LogStats();
  void BeginStop();
  void EndStop();
  void Finished(Session& session) override;
  std::string Address() const;

  ServerSettings settings_;
  server::LogSink log_;
  // The first runs the protocol; they outlive everything that runs on them.
  std::vector<std::unique_ptr<EventLoop>> loops_;
  boost::asio::io_context& protocol_;
  Hub hub_;
  ChannelHub chat_;
  ChannelHub voice_;
  Endpoints endpoints_;
  std::unique_ptr<NodeDirectory> directory_;  // with several nodes only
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
  std::size_t nextLoop_ = 0;
  bool running_ = false;
};

}  // namespace ww::realtime
