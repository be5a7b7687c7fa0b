// Listening, accepting and stopping of the content server.
#include "servers/content/content_server.h"

#include <atomic>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "servers/common/cpu_cores.h"
#include "servers/content/account_endpoints.h"
#include "servers/content/connection_loop.h"
#include "servers/content/content_files.h"
#include "servers/content/content_responder.h"
#include "servers/content/http_connection.h"
#include "servers/content/worker_pool.h"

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
// Sent as it stands by Refuse, before there is an HttpConnection to build a reply. Content-Length
// is written by hand: "too many connections" and its line feed make 21 bytes, so changing the text
// means changing the number.
constexpr std::string_view kTooManyConnections =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 21\r\n"
    "Retry-After: 1\r\nConnection: close\r\n\r\ntoo many connections\n";

// Compares the text of the setting without resolving it, so another name that leads to loopback is
// not recognised. Start uses it just to decide on the log line about plain HTTP.
bool IsLoopback(const std::string& host) {
  return host.starts_with("127.") || host == "::1" || host == "localhost";
}

// Turns the bind address into a host that a URL can hold. The wildcard addresses mean "every
// interface" and are no destination, so loopback stands in for them; other IPv6 addresses get the
// brackets that keep their colons apart from the port.
std::string HostForUrl(const std::string& bind) {
  if (bind == "0.0.0.0" || bind.empty()) return "127.0.0.1";
  if (bind == "::") return "[::1]";
  return bind.find(':') != std::string::npos ? "[" + bind + "]" : bind;
}

// Tries the host as a literal address first and asks the resolver just for names. That lookup
// blocks, which is acceptable because Listen runs before the threads start. Of several results the
// first is taken.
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

// A setting of zero or less means one loop per available core. Every loop gets the same counter,
// so the connection limit holds for the server as a whole.
std::vector<std::unique_ptr<ConnectionLoop>> MakeLoops(int setting, std::atomic<std::size_t>& open) {
  const std::size_t count = setting > 0 ? static_cast<std::size_t>(setting) : server::CoresAvailable();
  std::vector<std::unique_ptr<ConnectionLoop>> loops;
  while (loops.size() < count) loops.push_back(std::make_unique<ConnectionLoop>(open));
  return loops;
}

// A fresh socket's send buffer is empty, so the short refusal goes out without waiting.
void Refuse(tcp::socket& socket) {
  error_code ignored;
  // The refusal runs on the thread that accepts, so it must not block there. Errors are ignored
  // because the socket is closed in any case.
  socket.non_blocking(true, ignored);
  socket.send(boost::asio::buffer(kTooManyConnections), 0, ignored);
  socket.shutdown(tcp::socket::shutdown_send, ignored);
  socket.close(ignored);
}

}  // namespace

// Built in the order it is needed, and stopped in the reverse: the loops first, then the pool,
// whose rescan reads the files and posts to a loop.
class ContentServer::Running {
 public:
  Running(const ServerSettings& settings, LogSink log, std::unique_ptr<AccountEndpoints> accounts);
  ~Running();
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  // Binds and listens; the port, or 0 when the address cannot be used.
  int Listen();
  // Starts the threads and takes connections until destroyed.
  void Serve();

 private:
  void Accept();
  void OnAccept(const error_code& error, tcp::socket socket, ConnectionLoop& home);

  // Refers to the settings inside the owning ContentServer, whose destructor calls Stop and so
  // ends this object first.
  const ServerSettings& settings_;
  LogSink log_;
  std::unique_ptr<AccountEndpoints> accounts_;
  WorkerPool pool_;
  ContentFiles files_;
  ContentResponder responder_;
  Serving serving_;
  // Declared before loops_, which keep a reference to it, so that it is constructed before them
  // and destroyed after them.
  std::atomic<std::size_t> open_{0};
  std::vector<std::unique_ptr<ConnectionLoop>> loops_;  // the first also accepts
  // The acceptor and the retry timer live on the first loop's context, so they are declared after
  // loops_ and destroyed before it.
  tcp::acceptor acceptor_;
  boost::asio::steady_timer acceptRetry_;
  tcp::endpoint acceptedPeer_;  // filled by the accept under way: one at a time
  std::size_t nextLoop_ = 0;
  bool acceptFailing_ = false;
};

// The initialisers rely on the order of the members: files_ needs pool_, and serving_ refers to
// files_, responder_, pool_ and *accounts_, so accounts must not be null. With 4 workers the pool
// is given a queue of 64.
ContentServer::Running::Running(const ServerSettings& settings, LogSink log,
                                std::unique_ptr<AccountEndpoints> accounts)
    : settings_(settings),
      log_(std::move(log)),
      accounts_(std::move(accounts)),
      pool_(static_cast<std::size_t>(settings.workers),
            static_cast<std::size_t>(settings.workers) * kQueuedPerWorker),
      files_(settings.contentDir, log_, pool_),
      responder_(files_),
      serving_{files_, responder_,
               ConnectionLimits{std::chrono::seconds(settings.keepAliveSeconds),
                                std::chrono::seconds(settings.requestTimeoutSeconds),
                                static_cast<std::uint64_t>(settings.maxBodyBytes)},
               pool_, *accounts_},
      loops_(MakeLoops(settings.threads, open_)),
      acceptor_(loops_.front()->context()),
      acceptRetry_(loops_.front()->context()) {}

ContentServer::Running::~Running() {
  // The acceptor belongs to the first loop's thread, so it is closed there. Posted before Stop,
  // this runs ahead of that loop's own stopping. If Listen failed, no thread was started, the
  // handler does not run and Join returns at once.
  boost::asio::post(loops_.front()->context(), [this] {
    error_code ignored;
    acceptor_.close(ignored);
    acceptRetry_.cancel();
  });
  // All loops are told to stop before any is joined, so their grace periods run side by side
  // instead of adding up.
  for (const auto& loop : loops_) loop->Stop(kStopGrace);
  for (const auto& loop : loops_) loop->Join();
  pool_.Stop();
}

// Only SO_REUSEADDR: with SO_REUSEPORT a second server would silently share the port instead of
// failing to start.
int ContentServer::Running::Listen() {
  const std::optional<tcp::endpoint> endpoint = Resolve(settings_.bind, settings_.port);
  if (!endpoint) return 0;
  error_code error;
  // Each step runs only if those before it succeeded, so error keeps the first failure.
  acceptor_.open(endpoint->protocol(), error);
  if (!error) acceptor_.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor_.bind(*endpoint, error);
  if (!error) acceptor_.listen(tcp::acceptor::max_listen_connections, error);
  // The port is read back from the socket, because with port 0 in the settings the system picks
  // one.
  const tcp::endpoint bound = error ? tcp::endpoint() : acceptor_.local_endpoint(error);
  return error ? 0 : bound.port();
}

void ContentServer::Running::Serve() {
  for (const auto& loop : loops_) loop->Run();
  // Posted rather than called, so that accepting happens on the first loop's thread from the
  // start. That is why nextLoop_, acceptedPeer_ and acceptFailing_ need no lock.
  boost::asio::post(loops_.front()->context(), [this] { Accept(); });
}

void ContentServer::Running::Accept() {
  // Deals connections out in turn: with three loops, 0, 1, 2, then 0 again. The socket is created
  // on the chosen loop's context, while the handler runs on the acceptor's.
  ConnectionLoop& home = *loops_[nextLoop_++ % loops_.size()];
  acceptor_.async_accept(home.context(), acceptedPeer_,
                         [this, &home](const error_code& error, tcp::socket socket) {
                           OnAccept(error, std::move(socket), home);
                         });
}

void ContentServer::Running::OnAccept(const error_code& error, tcp::socket socket, ConnectionLoop& home) {
  // The server is stopping: returning without another Accept ends the chain.
  if (error == boost::asio::error::operation_aborted || !acceptor_.is_open()) return;
  if (error) {
    // Logs the first of a run of failures; a successful accept clears the flag, so the next run is
    // logged again.
    if (!std::exchange(acceptFailing_, true)) log_("cannot accept connections: " + error.message());
    acceptRetry_.expires_after(kAcceptRetry);
    acceptRetry_.async_wait([this](const error_code& waited) {
      if (!waited) Accept();
    });
    return;
  }
  acceptFailing_ = false;
  // This thread alone adds to the count, so nothing can slip in between the check and the
  // addition. It is raised before the connection reaches its loop, so those still on the way count
  // too; Forget lowers it.
  if (open_.load() >= static_cast<std::size_t>(settings_.maxConnections)) {
    Refuse(socket);
  } else {
    open_.fetch_add(1);
    error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    // Adopt changes the loop's map, which has no lock, so it must run on that loop's thread. The
    // peer address is copied into the handler because the next accept overwrites acceptedPeer_.
    boost::asio::post(home.context(),
                      [&home, this, socket = std::move(socket), peer = acceptedPeer_.address()]() mutable {
                        home.Adopt(std::make_shared<HttpConnection>(std::move(socket), peer, home, serving_));
                      });
  }
  Accept();
}

ContentServer::ContentServer(ServerSettings settings, LogSink log)
    : settings_(std::move(settings)), log_(std::move(log)) {}

ContentServer::~ContentServer() { Stop(); }

std::string ContentServer::baseUrl() const {
  return "http://" + HostForUrl(settings_.bind) + ":" + std::to_string(port_) + "/";
}

// The content folder must already exist, while the data folder is created with its parents if
// needed.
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

// Returns false if already running or if any step fails, with the reason for a bad folder or port
// logged here. The port is bound before any thread starts, and running_ is set last, so a failed
// start leaves nothing for Stop to do.
bool ContentServer::Start() {
  if (running_ || !PrepareFolders()) return false;
  auto accounts = AccountEndpoints::Open(settings_, log_);
  if (!accounts) return false;
  auto running = std::make_unique<Running>(settings_, log_, std::move(accounts));
  const int port = running->Listen();
  if (port == 0) {
    log_("cannot listen on " + settings_.bind + ":" + std::to_string(settings_.port));
    port_ = 0;
    return false;
  }
  running->Serve();
  running_ = std::move(running);
  port_ = port;
  log_("listening on " + settings_.bind + ":" + std::to_string(port_));
  if (!IsLoopback(settings_.bind))
    log_("serving plain HTTP beyond loopback: put a TLS proxy in front of this server");
  return true;
}

// May be called repeatedly; the destructor calls it too. Destroying Running blocks until the loops
// have ended, so "stopped" is logged after the last of their threads.
void ContentServer::Stop() {
  if (!running_) return;
  running_.reset();
  log_("stopped");
}

}  // namespace ww::content
