// Listening, accepting and stopping of the realtime service.
#include "servers/realtime/realtime_server.h"

#include "servers/common/realtime_ticket.h"

#include <sched.h>
#include <unistd.h>
#include <boost/asio/ip/address.hpp>

#include <boost/asio/post.hpp>
#include <chrono>
#include <memory>
#include <vector>

#include "servers/realtime/secret.h"

namespace ww::realtime {

using boost::asio::ip::tcp;

namespace {

// How long connections get to finish their closing handshake when the service stops.
constexpr auto kStopGrace = std::chrono::seconds(2);
// The pause between a failed accept and the next try.
constexpr auto kAcceptRetry = std::chrono::milliseconds(100);

// One loop per core the process may run on, unless the settings name a number.
std::size_t LoopCount(int setting) {
  // A positive setting wins; zero or less falls through to the cores this process may use, so a
  // process pinned to 4 cores gets 4 loops. When the system cannot tell, one loop serves.
  if (setting > 0) return static_cast<std::size_t>(setting);
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return static_cast<std::size_t>(std::max(1, CPU_COUNT(&cores)));
}

// Runs before the hub and rooms see the settings, since the id goes into every rejoin token and
// must stay the same while the node runs.
ServerSettings WithNodeId(ServerSettings settings) {
  if (settings.nodeId.empty()) settings.nodeId = RandomHex(8);
  // Only without randomness from the system; such a node should be given an id of its own.
  if (settings.nodeId.empty()) settings.nodeId = "node-" + std::to_string(getpid());
  return settings;
}

// The first loop is made apart because the others are built from its context. It also means the
// result holds at least one loop, so front() is valid.
std::vector<std::unique_ptr<EventLoop>> MakeLoops(std::size_t count, bool sendRing) {
  std::vector<std::unique_ptr<EventLoop>> loops;
  loops.push_back(std::make_unique<EventLoop>(sendRing));
  while (loops.size() < count)
    loops.push_back(std::make_unique<EventLoop>(loops.front()->context(), sendRing));
  return loops;
}

}  // namespace

// Members are built in the order the header declares them: the loops need the finished settings,
// and the protocol loop's context must exist before the hub, acceptor and timers that run on it.
RealtimeServer::RealtimeServer(ServerSettings settings, server::LogSink log)
    : settings_(WithNodeId(std::move(settings))),
      log_(std::move(log)),
      loops_(MakeLoops(LoopCount(settings_.loops), settings_.sendRing)),
      protocol_(loops_.front()->context()),
      hub_(protocol_, settings_, log_),
      chat_(Channel::kChat, hub_),
      voice_(Channel::kVoice, hub_),
      endpoints_{hub_, chat_, voice_},
      acceptor_(protocol_),
      retry_(protocol_),
      deadline_(protocol_),
      stats_(protocol_) {}

// The loops must be joined before any member goes, as their handlers use this object.
RealtimeServer::~RealtimeServer() { Stop(); }

std::string RealtimeServer::Address() const {
  // Only an IPv6 address has a colon, and it needs brackets to keep its colons apart from the
  // port's: "::1" with port 8080 gives "[::1]:8080".
  const bool v6 = settings_.bind.find(':') != std::string::npos;
  return (v6 ? "[" + settings_.bind + "]" : settings_.bind) + ":" + std::to_string(port_);
}

std::string RealtimeServer::url() const { return "ws://" + Address() + "/"; }

bool RealtimeServer::Start() {
  // Read before anything listens, so an unusable key file stops the start without a port having
  // been opened.
  if (!LoadTicketKey()) return false;
  boost::system::error_code error;
  const auto address = boost::asio::ip::make_address(settings_.bind, error);
  if (error) {
    log_("cannot listen: " + settings_.bind + " is not an address");
    return false;
  }
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(settings_.port));
  // Each step runs only if the one before worked, so the error logged below is that of the first
  // failure.
  acceptor_.open(endpoint.protocol(), error);
  if (!error) acceptor_.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor_.bind(endpoint, error);
  if (!error) acceptor_.listen(boost::asio::socket_base::max_listen_connections, error);
  if (error) {
    log_("cannot listen on " + settings_.bind + ":" + std::to_string(settings_.port) + ": " +
         error.message());
    return false;
  }
  // With port 0 in the settings the system picks one; Address() and url() need the port really
  // bound.
  port_ = acceptor_.local_endpoint().port();
  if (settings_.sendRing && !loops_.front()->ring())
    log_("io_uring is not available (" + loops_.front()->ringError() + "): writing with sendmsg");
  log_("listening on " + Address());
  // Needs the bound port for the public address. This and the next two calls only queue work on
  // the protocol loop, whose handlers wait until the loops run below.
  if (!settings_.redis.empty()) StartDirectory();
  Accept();
  ScheduleStats();
  running_ = true;
  for (const auto& loop : loops_) loop->Run();
  return true;
}

std::size_t RealtimeServer::knownNodes() const { return directory_ ? directory_->knownNodes() : 0; }

bool RealtimeServer::LoadTicketKey() {
  // No file named is no failure: the service starts without reading a key.
  if (settings_.ticketSecretFile.empty()) return true;
  std::string error;
  settings_.ticketKey = server::ReadKeyFile(settings_.ticketSecretFile, server::kTicketKeyBytes, error);
  if (!settings_.ticketKey) log_("cannot start: " + error);
  return settings_.ticketKey.has_value();
}

void RealtimeServer::StartDirectory() {
  const std::string publicUrl = settings_.publicUrl.empty() ? url() : settings_.publicUrl;
  auto load = [this] { return NodeLoad{hub_.rooms(), sessions_.size()}; };
  directory_ = std::make_unique<NodeDirectory>(protocol_, settings_, publicUrl, hub_, load, log_);
  // The hub gets the directory before it starts, so nothing the directory sets off finds the hub
  // without it.
  hub_.UseDirectory(*directory_);
  directory_->Start();
}

// Connections go to the loops in turn; each is accepted straight onto its loop.
void RealtimeServer::Accept() {
  // The counter moves on only when a connection is kept, so a refused or failed one does not use
  // up a turn. With 4 loops and a count of 5, the next goes to loop 1.
  EventLoop& home = *loops_[nextLoop_ % loops_.size()];
  auto socket = std::make_shared<LoopSocket>(home.context());
  // The handler runs on the acceptor's loop, the protocol's, not on the socket's own; the shared
  // pointer keeps the socket alive until then.
  acceptor_.async_accept(*socket, [this, &home, socket](const boost::system::error_code& error) {
    OnAccept(error, std::move(*socket), home);
  });
}

void RealtimeServer::OnAccept(const boost::system::error_code& error, LoopSocket socket, EventLoop& home) {
  // Returning without another Accept ends the chain of accepts.
  if (stopping_ || error == boost::asio::error::operation_aborted) return;
  if (error) {
    // Out of descriptors, most likely: wait for some to be given back instead of spinning.
    log_("accept failed: " + error.message());
    retry_.expires_after(kAcceptRetry);
    retry_.async_wait([this](const boost::system::error_code& e) {
      if (!e && !stopping_) Accept();
    });
    // The timer carries the chain on; accepting here as well would leave two accepts pending.
    return;
  }
  if (sessions_.size() >= static_cast<std::size_t>(settings_.maxConnections)) {
    // Logged once for a run of refusals; the next connection kept rearms it.
    if (!std::exchange(atLimit_, true))
      log_("at the limit of " + std::to_string(settings_.maxConnections) + " connections: refusing more");
    boost::system::error_code ignored;
    socket.close(ignored);
  } else {
    atLimit_ = false;
    boost::system::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    ++nextLoop_;
    auto session = std::make_shared<Session>(
        std::move(socket), SessionContext{endpoints_, home, settings_, log_, *this, counters_});
    // A bare pointer that owns nothing: Finished takes it out again.
    sessions_.insert(session.get());
    // An atomic copy of the count, because connections() may be called from threads that must not
    // touch the set itself.
    connections_.store(sessions_.size());
    // The session starts on its own loop, while this code runs on the protocol's.
    boost::asio::post(home.context(), [session] { session->Start(); });
  }
  Accept();
}

void RealtimeServer::ScheduleStats() {
  // Zero turns the line off, and also keeps LogStats from dividing by zero.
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
  // Whole numbers, rounded down: 1255 deliveries over 10 seconds are reported as 125.
  const auto perSecond =
      (counters_.deliveries - reportedDeliveries_) / static_cast<std::uint64_t>(settings_.statsSeconds);
  reportedDeliveries_ = counters_.deliveries;
  log_("stats connections=" + std::to_string(sessions_.size()) + " rooms=" + std::to_string(hub_.rooms()) +
       " deliveries_per_s=" + std::to_string(perSecond) +
       " queue_drops=" + std::to_string(counters_.queueDrops.load()) + " flood_drops=" +
       std::to_string(counters_.floodDrops.load()) + " applications=" + std::to_string(hub_.applications()));
}

void RealtimeServer::Stop() {
  // Makes a second Stop, or one without a successful Start, return at once.
  if (!std::exchange(running_, false)) return;
  // The sessions and timers belong to the protocol loop, so stopping begins there while the caller
  // waits for the threads.
  boost::asio::post(protocol_, [this] { BeginStop(); });
  for (const auto& loop : loops_) loop->Join();
}

void RealtimeServer::BeginStop() {
  stopping_ = true;
  boost::system::error_code ignored;
  // The pending accept ends with operation_aborted, which OnAccept does not follow with another.
  acceptor_.close(ignored);
  retry_.cancel();
  stats_.cancel();
  // With no session there is no Finished to end the stop later.
  if (sessions_.empty()) return EndStop();
  // A copy, because Finished erases from the set.
  const std::vector<Session*> open(sessions_.begin(), sessions_.end());
  for (Session* session : open) session->Close(kCloseGoingAway, kShutdownReason);
  deadline_.expires_after(kStopGrace);
  deadline_.async_wait([this](const boost::system::error_code& error) {
    if (error) return;
    // Those that did not finish within the grace are cut off; the last Finished then ends the
    // stop.
    const std::vector<Session*> left(sessions_.begin(), sessions_.end());
    for (Session* session : left) session->Abort();
  });
}

// With no connection, room or timer left, the loops run out of work and their threads return.
void RealtimeServer::EndStop() {
  // A deadline left pending would keep its loop busy until it ran out.
  deadline_.cancel();
  hub_.Stop();
  if (directory_) directory_->Stop();
  for (const auto& loop : loops_) loop->Release();
  log_("stopped");
}

void RealtimeServer::Finished(Session& session) {
  sessions_.erase(&session);
  connections_.store(sessions_.size());
  // The other way to EndStop, for a stop that began with connections open.
  if (stopping_ && sessions_.empty()) EndStop();
}

}  // namespace ww::realtime
