// Listening, accepting and stopping of the realtime service.
#include "servers/realtime/realtime_server.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <chrono>
#include <memory>
#include <vector>

namespace ww::realtime {

using boost::asio::ip::tcp;

namespace {

// How long connections get to finish their closing handshake when the service stops.
constexpr auto kStopGrace = std::chrono::seconds(2);
constexpr auto kAcceptRetry = std::chrono::milliseconds(100);

}  // namespace

RealtimeServer::RealtimeServer(ServerSettings settings, server::LogSink log)
    : settings_(std::move(settings)),
      log_(std::move(log)),
      hub_(loop_, settings_, log_),
      acceptor_(loop_),
      retry_(loop_),
      deadline_(loop_),
      stats_(loop_) {}

RealtimeServer::~RealtimeServer() { Stop(); }

std::string RealtimeServer::Address() const {
  const bool v6 = settings_.bind.find(':') != std::string::npos;
  return (v6 ? "[" + settings_.bind + "]" : settings_.bind) + ":" + std::to_string(port_);
}

std::string RealtimeServer::url() const { return "ws://" + Address() + "/"; }

bool RealtimeServer::Start() {
  boost::system::error_code error;
  const auto address = boost::asio::ip::make_address(settings_.bind, error);
  if (error) {
    log_("cannot listen: " + settings_.bind + " is not an address");
    return false;
  }
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(settings_.port));
  acceptor_.open(endpoint.protocol(), error);
  if (!error) acceptor_.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor_.bind(endpoint, error);
  if (!error) acceptor_.listen(boost::asio::socket_base::max_listen_connections, error);
  if (error) {
    log_("cannot listen on " + settings_.bind + ":" + std::to_string(settings_.port) + ": " +
         error.message());
    return false;
  }
  port_ = acceptor_.local_endpoint().port();
  log_("listening on " + Address());
  Accept();
  ScheduleStats();
  thread_ = std::thread([this] { loop_.run(); });
  return true;
}

void RealtimeServer::Accept() {
  acceptor_.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
    OnAccept(error, std::move(socket));
  });
}

void RealtimeServer::OnAccept(const boost::system::error_code& error, tcp::socket socket) {
  if (stopping_ || error == boost::asio::error::operation_aborted) return;
  if (error) {
    // Out of descriptors, most likely: wait for some to be given back instead of spinning.
    log_("accept failed: " + error.message());
    retry_.expires_after(kAcceptRetry);
    retry_.async_wait([this](const boost::system::error_code& e) {
      if (!e && !stopping_) Accept();
    });
    return;
  }
  if (sessions_.size() >= static_cast<std::size_t>(settings_.maxConnections)) {
    if (!std::exchange(atLimit_, true))
      log_("at the limit of " + std::to_string(settings_.maxConnections) + " connections: refusing more");
    boost::system::error_code ignored;
    socket.close(ignored);
  } else {
    atLimit_ = false;
    boost::system::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    std::make_shared<Session>(std::move(socket), SessionContext{hub_, settings_, log_, *this, counters_})
        ->Start();
  }
  Accept();
}

void RealtimeServer::ScheduleStats() {
  if (settings_.statsSeconds == 0) return;
  stats_.expires_after(std::chrono::seconds(settings_.statsSeconds));
  stats_.async_wait([this](const boost::system::error_code& error) {
    if (error || stopping_) return;
    LogStats();
    ScheduleStats();
  });
}

// Totals for the drops, so that a missed line loses nothing; a rate for the deliveries.
void RealtimeServer::LogStats() {
  const auto perSecond =
      (counters_.deliveries - reportedDeliveries_) / static_cast<std::uint64_t>(settings_.statsSeconds);
  reportedDeliveries_ = counters_.deliveries;
  log_("stats connections=" + std::to_string(sessions_.size()) + " rooms=" + std::to_string(hub_.rooms()) +
       " deliveries_per_s=" + std::to_string(perSecond) + " queue_drops=" +
       std::to_string(counters_.queueDrops) + " flood_drops=" + std::to_string(counters_.floodDrops));
}

void RealtimeServer::Stop() {
  if (!thread_.joinable()) return;
  boost::asio::post(loop_, [this] { BeginStop(); });
  thread_.join();
}

void RealtimeServer::BeginStop() {
  stopping_ = true;
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  retry_.cancel();
  stats_.cancel();
  if (sessions_.empty()) return EndStop();
  const std::vector<Session*> open(sessions_.begin(), sessions_.end());
  for (Session* session : open) session->Close(kCloseGoingAway, kShutdownReason);
  deadline_.expires_after(kStopGrace);
  deadline_.async_wait([this](const boost::system::error_code& error) {
    if (error) return;
    const std::vector<Session*> left(sessions_.begin(), sessions_.end());
    for (Session* session : left) session->Abort();
  });
}

// With no connection, room or timer left, the loop runs out of work and its thread returns.
void RealtimeServer::EndStop() {
  deadline_.cancel();
  hub_.Stop();
  log_("stopped");
}

void RealtimeServer::Started(Session& session) {
  sessions_.insert(&session);
  connections_.store(sessions_.size());
}

void RealtimeServer::Finished(Session& session) {
  sessions_.erase(&session);
  connections_.store(sessions_.size());
  if (stopping_ && sessions_.empty()) EndStop();
}

}  // namespace ww::realtime
