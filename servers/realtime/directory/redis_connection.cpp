// Connecting, retrying, pipelining commands and reading replies of one Redis connection.
#include "servers/realtime/directory/redis_connection.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

namespace ww::realtime {

using boost::asio::ip::tcp;

RedisConnection::RedisConnection(boost::asio::io_context& loop, std::string host, std::string port,
                                 std::string name, Timing timing, server::LogSink log)
    : loop_(loop),
      host_(std::move(host)),
      port_(std::move(port)),
      name_(std::move(name)),
      timing_(timing),
      log_(std::move(log)),
      resolver_(loop),
      socket_(loop),
      retry_(loop),
      watchdog_(loop) {}

RedisConnection::~RedisConnection() = default;

// Acts only while waiting, so a second call during an attempt changes nothing, and a call after
// Stop does not bring the connection back.
void RedisConnection::Start() {
  if (state_ == State::kWaiting) Connect();
}

void RedisConnection::Stop() {
  if (state_ == State::kStopped) return;
  // State and attempt number change before anything is cancelled: handlers of the old attempt then
  // find a stale number, and a retry already due finds a state other than kWaiting.
  state_ = State::kStopped;
  ++attempt_;
  boost::system::error_code ignored;
  resolver_.cancel();
  socket_.close(ignored);
  retry_.cancel();
  watchdog_.cancel();
  FailPending();
}

void RedisConnection::Connect() {
  state_ = State::kConnecting;
  const std::uint64_t attempt = ++attempt_;
  attemptStarted_ = Clock::now();
  // A reply cut off by the last disconnect must not be joined to the first bytes of the new
  // connection.
  reader_ = RedisReader{};
  Watch();
  resolver_.async_resolve(
      host_, port_,
      [this, attempt, alive = Alive()](const boost::system::error_code& error,
                                       tcp::resolver::results_type found) {
        // The expiry check comes first because attempt_ is a member and may be read only while the
        // object exists.
        if (alive.expired() || attempt != attempt_) return;
        if (error) return Fail("cannot resolve: " + error.message());
        boost::asio::async_connect(
            socket_, found, [this, attempt, alive](const boost::system::error_code& e, const tcp::endpoint&) {
              if (!alive.expired() && attempt == attempt_) OnConnect(e);
            });
      });
}

void RedisConnection::OnConnect(const boost::system::error_code& error) {
  if (error) return Fail(error.message());
  boost::system::error_code ignored;
  socket_.set_option(tcp::no_delay(true), ignored);
  state_ = State::kConnected;
  quietFailures_ = false;
  log_("redis " + Where() + " connected");
  Read();
  // The handler's commands go behind those queued while connecting, since all share outgoing_. The
  // Write after it sends the earlier ones even when the handler issues none.
  if (onConnected_) onConnected_();
  Write();
}

void RedisConnection::Command(const std::vector<std::string>& arguments, Done done) {
  if (state_ != State::kConnected && state_ != State::kConnecting) {
    // Posted rather than called, so a callback never runs inside the caller's own Command.
    if (done) boost::asio::post(loop_, [done = std::move(done)] { done(nullptr); });
    return;
  }
  outgoing_ += EncodeRedisCommand(arguments);
  // Replies carry no id and are matched by position, so a plain connection needs an entry even for
  // a command without a callback. With a push handler, such a command gets none, because its reply
  // goes to that handler. The time counts from queuing, not from the write.
  if (!onPush_ || done) pending_.push_back({std::move(done), Clock::now()});
  if (state_ == State::kConnected) Write();
}

void RedisConnection::Write() {
  // One write at a time: writing_ must stay unchanged until it completes. Commands issued
  // meanwhile gather in outgoing_, so three of them leave together in the next write.
  if (!writing_.empty() || outgoing_.empty() || state_ != State::kConnected) return;
  writing_.swap(outgoing_);
  const std::uint64_t attempt = attempt_;
  boost::asio::async_write(
      socket_, boost::asio::buffer(writing_),
      [this, attempt, alive = Alive()](const boost::system::error_code& error, std::size_t) {
        if (alive.expired() || attempt != attempt_) return;
        // An empty writing_ is what marks that no write is under way, so it is cleared before
        // Write is called again.
        writing_.clear();
        if (error) return Fail("cannot write: " + error.message());
        Write();
      });
}

void RedisConnection::Read() {
  const std::uint64_t attempt = attempt_;
  socket_.async_read_some(
      boost::asio::buffer(input_),
      [this, attempt, alive = Alive()](const boost::system::error_code& error, std::size_t bytes) {
        if (!alive.expired() && attempt == attempt_) OnRead(error, bytes);
      });
}

void RedisConnection::OnRead(const boost::system::error_code& error, std::size_t bytes) {
  if (error) return Fail(error == boost::asio::error::eof ? "closed by the server" : error.message());
  reader_.Feed(std::string_view(input_.data(), bytes));
  const std::uint64_t attempt = attempt_;
  while (auto reply = reader_.Next()) {
    // A subscribed connection answers PING with ["pong", ""].
    const bool pong = reply->IsArray() && !reply->elements.empty() && reply->elements[0].text == "pong";
    if (onPush_ && !pong) {
      onPush_(*reply);
    } else if (pending_.empty()) {
      return Fail("a reply that no command asked for");
    } else {
      // Taken off the queue before it runs, because the callback may call Command or Stop, and
      // both change pending_.
      Done done = std::move(pending_.front().done);
      pending_.pop_front();
      if (done) done(&*reply);
    }
    // A callback may have stopped the connection.
    if (attempt != attempt_) return;
  }
  // Next returns nothing both when bytes are missing and when the stream is broken; only the error
  // text tells them apart. Whole replies ahead of the broken bytes have been delivered by now.
  if (!reader_.error().empty()) return Fail(reader_.error());
  Read();
}

// Ticks while the node runs: a connection attempt or a reply that takes too long ends the
// connection, so that no request waits on a Redis that hangs.
void RedisConnection::Watch() {
  // Four ticks per timeout: with the default of 5 s it looks every 1.25 s, so a missing reply is
  // noticed between roughly 5 and 6.25 s after its command was queued.
  watchdog_.expires_after(timing_.replyTimeout / 4);
  const std::uint64_t attempt = attempt_;
  watchdog_.async_wait([this, attempt, alive = Alive()](const boost::system::error_code& error) {
    if (error || alive.expired() || attempt != attempt_) return;
    const auto late = Clock::now() - timing_.replyTimeout;
    const std::string within =
        " in " +
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(timing_.replyTimeout).count()) +
        " ms";
    if (state_ == State::kConnecting && attemptStarted_ < late) return Fail("no connection" + within);
    // Replies come in order, so the front entry is the oldest and the only one that needs
    // checking.
    if (state_ == State::kConnected && !pending_.empty() && pending_.front().sent < late)
      return Fail("no reply" + within);
    Watch();
  });
}

void RedisConnection::Fail(const std::string& reason) {
  const bool wasConnected = state_ == State::kConnected;
  if (wasConnected) {
    // A loss is logged each time, but of the failed attempts that follow only the first is, until
    // OnConnect resets quietFailures_.
    log_("redis " + Where() + " lost: " + reason + "; the rooms held here go on, retrying");
  } else if (!std::exchange(quietFailures_, true)) {
    log_("redis " + Where() + " unreachable: " + reason + "; retrying");
  }
  ++attempt_;
  boost::system::error_code ignored;
  resolver_.cancel();
  socket_.close(ignored);
  watchdog_.cancel();
  // Unsent commands are dropped, not carried over to the next connection; their callbacks get null
  // from FailPending like those already sent.
  outgoing_.clear();
  writing_.clear();
  state_ = State::kWaiting;
  FailPending();
  retry_.expires_after(timing_.retry);
  retry_.async_wait([this, alive = Alive()](const boost::system::error_code& error) {
    // The timer may have expired just before Stop or another Start, which leaves no error to see,
    // so the state decides.
    if (!error && !alive.expired() && state_ == State::kWaiting) Connect();
  });
}

void RedisConnection::FailPending() {
  std::deque<Pending> failed;
  failed.swap(pending_);
  for (Pending& pending : failed) {
    // Each posted handler owns its callback and nothing of the connection, so it can still run
    // after the connection is destroyed.
    if (pending.done) boost::asio::post(loop_, [done = std::move(pending.done)] { done(nullptr); });
  }
}

}  // namespace ww::realtime
