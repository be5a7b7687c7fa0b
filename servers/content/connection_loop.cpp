// Deadlines and stopping of one I/O thread's connections.
#include "servers/content/connection_loop.h"

#include <boost/asio/post.hpp>
#include <vector>

#include "servers/content/http_connection.h"

namespace ww::content {
namespace {

// How often deadlines are looked at: they are kept to within this.
constexpr std::chrono::milliseconds kSweepEvery{250};

}  // namespace

ConnectionLoop::ConnectionLoop(std::atomic<std::size_t>& open)
    : guard_(context_.get_executor()), open_(open) {}

ConnectionLoop::~ConnectionLoop() {
  Join();
  connections_.clear();
}

void ConnectionLoop::Run() {
  ScheduleSweep();
  thread_ = std::thread([this] { context_.run(); });
}

void ConnectionLoop::Join() {
  if (thread_.joinable()) thread_.join();
}

void ConnectionLoop::Adopt(std::shared_ptr<HttpConnection> connection) {
  HttpConnection& adopted = *connection;
  connections_.emplace(&adopted, std::move(connection));
  // One accepted just before the stop reached this loop is let go at once.
  if (stopBy_) return adopted.Finish();
  adopted.Start();
}

void ConnectionLoop::Forget(HttpConnection& connection) {
  if (connections_.erase(&connection) == 0) return;
  open_.fetch_sub(1);
  EndIfDone();
}

void ConnectionLoop::Stop(Clock::duration grace) {
  boost::asio::post(context_, [this, grace] {
    stopBy_ = Clock::now() + grace;
    std::vector<std::shared_ptr<HttpConnection>> all;
    for (const auto& [pointer, connection] : connections_) all.push_back(connection);
    for (const auto& connection : all) connection->Finish();
    EndIfDone();
  });
}

void ConnectionLoop::ScheduleSweep() {
  sweep_.expires_after(kSweepEvery);
  sweep_.async_wait([this](const boost::system::error_code& error) {
    if (!error) Sweep();
  });
}

void ConnectionLoop::Sweep() {
  const Clock::time_point now = Clock::now();
  const bool graceOver = stopBy_ && now >= *stopBy_;
  std::vector<std::shared_ptr<HttpConnection>> late;
  for (const auto& [pointer, connection] : connections_) {
    if (graceOver || connection->deadline() <= now) late.push_back(connection);
  }
  for (const auto& connection : late) connection->Close();
  if (!stopBy_ || !connections_.empty()) ScheduleSweep();
}

// Once stopping and without connections, nothing holds the thread: it runs what is left and ends.
void ConnectionLoop::EndIfDone() {
  if (!stopBy_ || !connections_.empty()) return;
  sweep_.cancel();
  guard_.reset();
}

}  // namespace ww::content
