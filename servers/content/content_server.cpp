// Listening, accepting and stopping of the content server.
#include "servers/content/content_server.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <chrono>
#include <optional>
#include <string_view>
#include <system_error>

#include "servers/common/cpu_cores.h"

namespace ww::content {
namespace {

using boost::asio::ip::tcp;
using boost::system::error_code;

// How long replies under way get to finish when the server stops.
constexpr std::chrono::seconds kStopGrace{1};
// After a failed accept (out of descriptors, say), the next try waits this long.
constexpr std::chrono::milliseconds kAcceptRetry{100};
// Queued tasks per worker: a burst is taken, and a queued task does not wait long.
constexpr std::size_t kQueuedPerWorker = 16;
constexpr std::string_view kTooManyConnections =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 21\r\n"
    "Retry-After: 1\r\nConnection: close\r\n\r\ntoo many connections\n";

bool IsLoopback(const std::string& host) {
  return host.starts_with("127.") || host == "::1" || host == "localhost";
}

std::string HostForUrl(const std::string& bind) {
  if (bind == "0.0.0.0" || bind.empty()) return "127.0.0.1";
  if (bind == "::") return "[::1]";
  return bind.find(':') != std::string::npos ? "[" + bind + "]" : bind;
}

std::optional<tcp::endpoint> Resolve(const std::string& host, int port) {
  const auto portNumber = static_cast<unsigned short>(port);
  error_code error;
  const auto address = boost::asio::ip::make_address(host, error);
  if (!error) return tcp::endpoint(address, portNumber);
  boost::asio::io_context io;
  tcp::resolver resolver(io);
  const auto results = resolver.resolve(host, std::to_string(port), error);
  if (error || results.empty()) return std::nullopt;
  return results.begin()->endpoint();
}

// A fresh socket's send buffer is empty, so the short refusal goes out without waiting.
void Refuse(tcp::socket& socket) {
  error_code ignored;
  socket.non_blocking(true, ignored);
  socket.send(boost::asio::buffer(kTooManyConnections), 0, ignored);
  socket.shutdown(tcp::socket::shutdown_send, ignored);
  socket.close(ignored);
}

}  // namespace

ContentServer::ContentServer(ServerSettings settings, LogSink log)
    : settings_(std::move(settings)), log_(std::move(log)) {}

ContentServer::~ContentServer() { Stop(); }

std::string ContentServer::baseUrl() const {
  return "http://" + HostForUrl(settings_.bind) + ":" + std::to_string(port_) + "/";
}

bool ContentServer::PrepareFolders() {
  std::error_code error;
  if (!std::filesystem::is_directory(settings_.contentDir, error)) {
    log_("content folder " + settings_.contentDir.string() + " does not exist");
    return false;
  }
  std::filesystem::create_directories(settings_.dataDir, error);
  if (error) {
    log_("cannot create data folder " + settings_.dataDir.string() + ": " + error.message());
    return false;
  }
  return true;
}

bool ContentServer::Start() {
  if (!loops_.empty() || !PrepareFolders()) return false;
  const auto workers = static_cast<std::size_t>(settings_.workers);
  pool_ = std::make_unique<WorkerPool>(workers, workers * kQueuedPerWorker);
  files_ = std::make_unique<ContentFiles>(settings_.contentDir, log_, *pool_);
  responder_ = std::make_unique<ContentResponder>(*files_);
  const ConnectionLimits limits{std::chrono::seconds(settings_.keepAliveSeconds),
                                std::chrono::seconds(settings_.requestTimeoutSeconds),
                                static_cast<std::uint64_t>(settings_.maxBodyBytes)};
  serving_ = std::make_unique<Serving>(Serving{*files_, *responder_, limits});
  const std::size_t threads =
      settings_.threads > 0 ? static_cast<std::size_t>(settings_.threads) : server::CoresAvailable();
  while (loops_.size() < threads) loops_.push_back(std::make_unique<ConnectionLoop>(open_));
  if (!Listen()) {
    log_("cannot listen on " + settings_.bind + ":" + std::to_string(settings_.port));
    Release();
    return false;
  }
  for (const auto& loop : loops_) loop->Run();
  boost::asio::post(loops_.front()->context(), [this] { Accept(); });
  log_("listening on " + settings_.bind + ":" + std::to_string(port_));
  if (!IsLoopback(settings_.bind))
    log_("serving plain HTTP beyond loopback: put a TLS proxy in front of this server");
  return true;
}

// Only SO_REUSEADDR: with SO_REUSEPORT a second server would silently share the port instead of
// failing to start.
bool ContentServer::Listen() {
  const std::optional<tcp::endpoint> endpoint = Resolve(settings_.bind, settings_.port);
  acceptor_ = std::make_unique<tcp::acceptor>(loops_.front()->context());
  acceptRetry_ = std::make_unique<boost::asio::steady_timer>(loops_.front()->context());
  if (!endpoint) return false;
  error_code error;
  acceptor_->open(endpoint->protocol(), error);
  if (!error) acceptor_->set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor_->bind(*endpoint, error);
  if (!error) acceptor_->listen(tcp::acceptor::max_listen_connections, error);
  if (!error) port_ = acceptor_->local_endpoint(error).port();
  return !error;
}

void ContentServer::Stop() {
  if (loops_.empty()) return;
  boost::asio::post(loops_.front()->context(), [this] {
    error_code ignored;
    acceptor_->close(ignored);
    acceptRetry_->cancel();
  });
  for (const auto& loop : loops_) loop->Stop(kStopGrace);
  for (const auto& loop : loops_) loop->Join();
  Release();
  log_("stopped");
}

// The pool first: a rescan it still runs reads the files and posts to a loop.
void ContentServer::Release() {
  if (pool_) pool_->Stop();
  acceptRetry_.reset();
  acceptor_.reset();
  loops_.clear();
  serving_.reset();
  responder_.reset();
  files_.reset();
  pool_.reset();
  port_ = 0;
}

void ContentServer::Accept() {
  ConnectionLoop& home = *loops_[nextLoop_++ % loops_.size()];
  acceptor_->async_accept(home.context(), [this, &home](const error_code& error, tcp::socket socket) {
    OnAccept(error, std::move(socket), home);
  });
}

void ContentServer::OnAccept(const error_code& error, tcp::socket socket, ConnectionLoop& home) {
  if (error == boost::asio::error::operation_aborted || !acceptor_->is_open()) return;
  if (error) {
    if (!std::exchange(acceptFailing_, true)) log_("cannot accept connections: " + error.message());
    acceptRetry_->expires_after(kAcceptRetry);
    acceptRetry_->async_wait([this](const error_code& waited) {
      if (!waited) Accept();
    });
    return;
  }
  acceptFailing_ = false;
  if (open_.load() >= static_cast<std::size_t>(settings_.maxConnections)) {
    Refuse(socket);
  } else {
    open_.fetch_add(1);
    error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    boost::asio::post(home.context(),
                      [&home, serving = serving_.get(), socket = std::move(socket)]() mutable {
                        home.Adopt(std::make_shared<HttpConnection>(std::move(socket), home, *serving));
                      });
  }
  Accept();
}

}  // namespace ww::content
