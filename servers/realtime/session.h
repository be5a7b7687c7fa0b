// One client connection: the HTTP upgrade on /rooms, the WebSocket read loop with its size and
// rate limits, and a bounded send queue written as one coalesced frame per loop pass. It runs on
// its own loop; what it asks of the hub runs on the protocol loop, and the hub's sends and closes
// reach it through its loop's mailbox.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "servers/common/server_log.h"
#include "servers/realtime/event_loop.h"
#include "servers/realtime/hub.h"
#include "servers/realtime/peer.h"
#include "servers/realtime/rate_limiter.h"
#include "servers/realtime/settings.h"

namespace ww::realtime {

class Session;

// A socket of its loop's own executor type rather than the type-erased one of tcp::socket, which
// every handler of every write copied and destroyed.
using LoopSocket =
    boost::asio::basic_stream_socket<boost::asio::ip::tcp, boost::asio::io_context::executor_type>;

// Keeps the list of live sessions, so that a stop can close them all; told on the protocol loop
// when one has finished.
class SessionOwner {
 public:
  virtual ~SessionOwner() = default;
  virtual void Finished(Session& session) = 0;
};

struct SessionContext {
  Hub& hub;
  EventLoop& home;  // the loop the connection runs on
  const ServerSettings& settings;
  const server::LogSink& log;
  SessionOwner& owner;
  ServiceCounters& counters;
};

class Session final : public Peer, public std::enable_shared_from_this<Session> {
 public:
  Session(LoopSocket socket, SessionContext context);
  ~Session() override;

  // On its own loop.
  void Start();
  void Queue(const Payload& payload);
  // Writes what is queued, unless a write is under way; once per pass of its loop.
  void WriteQueued();

  // On the protocol loop.
  void Send(const Payload& payload) override;
  void Close(std::uint16_t code, std::string reason) override;
  // Ends the connection at once, without a closing handshake.
  void Abort();

 private:
  enum class State { kUpgrading, kOpen, kClosing, kDone };
  using ErrorCode = boost::system::error_code;

  void OnRequest(const ErrorCode& error);
  void Refuse(boost::beast::http::status status, std::string text);
  void OnAccepted(const ErrorCode& error);
  void Read();
  void OnRead(const ErrorCode& error, std::size_t bytes);
  void EndOfMessage();
  void Dispatch(std::string_view frame);
  // Errors and closes of its own take the protocol loop's way, so that they keep their place
  // among the replies to what came before them.
  void SendError(services::ErrorCode code, std::string message);
  void CloseAfterReplies(std::uint16_t code, std::string reason);
  bool Serving() const { return state_ == State::kOpen && !closeRequested_; }
  void CloseHere(std::uint16_t code, std::string reason);
  void AbortHere();
  // Runs `step` on the connection's loop, after the payloads handed to it before.
  void ToHome(std::function<void()> step);
  // Runs `step(*this)` on the protocol loop: at once when the connection runs there, else posted.
  template <class Step>
  void ToProtocol(Step step);
  void ScheduleFlush();
  void Flush();
  void OnWritten(const ErrorCode& error);
  void Finish();

  SessionContext context_;
  // A plain socket rather than Beast's timed stream: the WebSocket layer keeps its own timeouts, so
  // the timed stream's bookkeeping on every write bought nothing.
  boost::beast::websocket::stream<LoopSocket> ws_;
  boost::asio::steady_timer upgradeDeadline_;
  boost::beast::flat_buffer buffer_;
  // Needed only while the connection upgrades; an idle connection holds neither.
  std::unique_ptr<boost::beast::http::request_parser<boost::beast::http::empty_body>> request_;
  std::unique_ptr<boost::beast::http::response<boost::beast::http::string_body>> refusal_;
  State state_ = State::kUpgrading;
  bool inHub_ = false;
  RateLimiter limiter_;
  std::size_t messageBytes_ = 0;
  bool oversized_ = false;
  std::vector<Payload> queue_;
  std::vector<Payload> inFlight_;
  std::vector<boost::asio::const_buffer> buffers_;
  std::size_t queuedBytes_ = 0;
  bool writing_ = false;
  bool flushPosted_ = false;
  bool closeSent_ = false;
  bool closeRequested_ = false;
  boost::beast::websocket::close_reason closeReason_;
};

}  // namespace ww::realtime
