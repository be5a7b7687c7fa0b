// The life of one connection of the realtime service.
#include "servers/realtime/session.h"

#include <boost/asio/post.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket.hpp>
#include <span>

namespace ww::realtime {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace wire = services::wire;

namespace {

constexpr std::size_t kReadChunk = 16 * 1024;
// A connection keeps a read buffer this large between messages; a larger one is given back.
constexpr std::size_t kKeptBufferBytes = 16 * 1024;
constexpr std::size_t kMaximumCloseReason = 120;  // a close frame holds 123 bytes of reason
constexpr const char* kRoomsPath = "/rooms";

bool IsRoomsPath(beast::string_view target) {
  const auto query = target.find('?');
  return target.substr(0, query) == kRoomsPath;
}

}  // namespace

Session::Session(LoopSocket socket, SessionContext context)
    : context_(context),
      ws_(std::move(socket)),
      upgradeDeadline_(ws_.get_executor()),
      limiter_(context.settings.messagesPerSecond, context.settings.messageBurst,
               context.settings.floodStrikes) {}

Session::~Session() = default;

template <class Step>
void Session::ToProtocol(Step step) {
  if (context_.home.runsProtocol()) return step(*this);
  boost::asio::post(context_.home.protocol(),
                    [self = shared_from_this(), step = std::move(step)]() mutable { step(*self); });
}

void Session::ToHome(std::function<void()> step) {
  if (context_.home.runsProtocol()) return step();
  context_.home.Hand({nullptr, nullptr, std::move(step)});
}

void Session::Start() {
  request_ = std::make_unique<http::request_parser<http::empty_body>>();
  request_->header_limit(8 * 1024);
  upgradeDeadline_.expires_after(std::chrono::seconds(context_.settings.handshakeTimeoutSeconds));
  upgradeDeadline_.async_wait([self = shared_from_this()](const ErrorCode& error) {
    if (!error && self->state_ == State::kUpgrading) self->AbortHere();
  });
  http::async_read(
      ws_.next_layer(), buffer_, *request_,
      [self = shared_from_this()](const ErrorCode& error, std::size_t) { self->OnRequest(error); });
}

void Session::OnRequest(const ErrorCode& error) {
  if (error || state_ != State::kUpgrading) return Finish();
  const auto& request = request_->get();
  if (!websocket::is_upgrade(request))
    return Refuse(http::status::upgrade_required, "this service speaks WebSocket only\n");
  if (!IsRoomsPath(request.target()))
    return Refuse(http::status::not_found, "no endpoint " + std::string(request.target()) + "\n");
  const auto& s = context_.settings;
  websocket::stream_base::timeout timeout{std::chrono::seconds(s.handshakeTimeoutSeconds),
                                          std::chrono::seconds(s.idleTimeoutSeconds), true};
  ws_.set_option(timeout);
  // Past a generous multiple of the limit a message is not skipped but ends the connection.
  ws_.read_message_max(static_cast<std::uint64_t>(s.maxMessageBytes) * 16);
  ws_.binary(true);
  ws_.auto_fragment(false);
  ws_.async_accept(request, [self = shared_from_this()](const ErrorCode& e) { self->OnAccepted(e); });
}

void Session::Refuse(http::status status, std::string text) {
  refusal_ = std::make_unique<http::response<http::string_body>>(status, 11);
  refusal_->set(http::field::content_type, "text/plain");
  refusal_->keep_alive(false);
  refusal_->body() = std::move(text);
  refusal_->prepare_payload();
  http::async_write(ws_.next_layer(), *refusal_,
                    [self = shared_from_this()](const ErrorCode&, std::size_t) { self->Finish(); });
}

void Session::OnAccepted(const ErrorCode& error) {
  upgradeDeadline_.cancel();
  request_.reset();
  buffer_.clear();
  buffer_.shrink_to_fit();
  if (error || state_ != State::kUpgrading) return Finish();
  state_ = State::kOpen;
  inHub_ = true;
  ToProtocol([](Session& self) { self.context_.hub.Open(self); });
  Read();
}

void Session::Read() {
  ws_.async_read_some(
      buffer_, kReadChunk,
      [self = shared_from_this()](const ErrorCode& error, std::size_t bytes) { self->OnRead(error, bytes); });
}

void Session::OnRead(const ErrorCode& error, std::size_t bytes) {
  if (error) return Finish();
  messageBytes_ += bytes;
  // An oversized message is read to its end and thrown away as it comes, so it costs no memory.
  if (messageBytes_ > static_cast<std::size_t>(context_.settings.maxMessageBytes)) {
    oversized_ = true;
    buffer_.clear();
  }
  if (ws_.is_message_done()) EndOfMessage();
  if (state_ != State::kDone) Read();
}

void Session::EndOfMessage() {
  const bool oversized = std::exchange(oversized_, false);
  messageBytes_ = 0;
  if (Serving()) {
    if (oversized) {
      limiter_.Strike();
      SendError(services::ErrorCode::kTooLarge,
                "a message may hold at most " + std::to_string(context_.settings.maxMessageBytes) + " bytes");
      if (limiter_.Flooding()) CloseAfterReplies(kClosePolicy, "flooding");
    } else if (!ws_.got_binary()) {
      SendError(services::ErrorCode::kMalformed, "frames must be binary msgpack");
      CloseAfterReplies(kClosePolicy, "malformed frame");
    } else {
      const auto data = buffer_.cdata();
      Dispatch(std::string_view(static_cast<const char*>(data.data()), data.size()));
    }
  }
  buffer_.clear();
  if (buffer_.capacity() > kKeptBufferBytes) buffer_.shrink_to_fit();
}

void Session::Dispatch(std::string_view frame) {
  auto decoded = wire::DecodeClientFrame(frame);
  if (!decoded.ok()) {
    SendError(services::ErrorCode::kMalformed, "malformed frame: " + decoded.error);
    CloseAfterReplies(kClosePolicy, "malformed frame");
    return;
  }
  const auto now = RateLimiter::Clock::now();
  for (auto& message : decoded.messages) {
    if (!Serving()) return;
    if (limiter_.Take(now)) {
      ToProtocol([message = std::move(message)](Session& self) mutable {
        self.context_.hub.Handle(self, std::move(message));
      });
      continue;
    }
    if (limiter_.Flooding()) {
      context_.log("dropped a client that keeps flooding");
      ++context_.counters.floodDrops;
      SendError(services::ErrorCode::kRateLimited, "too many messages: dropped");
      CloseAfterReplies(kClosePolicy, "flooding");
      return;
    }
    SendError(services::ErrorCode::kRateLimited,
              "over " + std::to_string(context_.settings.messagesPerSecond) + " messages a second: refused");
  }
}

void Session::SendError(services::ErrorCode code, std::string message) {
  Payload payload = Encode(wire::Error{code, std::move(message)});
  if (context_.home.runsProtocol()) return Queue(payload);
  ToProtocol([payload = std::move(payload)](Session& self) { self.Send(payload); });
}

// The replies to what the connection passed on before go first: they come back from the protocol
// loop, so the close takes the same way. Nothing more is read or passed on meanwhile.
void Session::CloseAfterReplies(std::uint16_t code, std::string reason) {
  if (context_.home.runsProtocol()) return CloseHere(code, std::move(reason));
  closeRequested_ = true;
  ToProtocol(
      [code, reason = std::move(reason)](Session& self) mutable { self.Close(code, std::move(reason)); });
}

void Session::Send(const Payload& payload) {
  ++context_.counters.deliveries;
  if (context_.home.runsProtocol()) return Queue(payload);
  context_.home.Hand({this, payload, {}});
}

void Session::Queue(const Payload& payload) {
  if (state_ != State::kOpen) return;
  if (queuedBytes_ + payload->size() > static_cast<std::size_t>(context_.settings.sendQueueBytes)) {
    context_.log("dropped a client that does not read: its send queue is full");
    ++context_.counters.queueDrops;
    AbortHere();
    return;
  }
  queue_.push_back(payload);
  queuedBytes_ += payload->size();
  ScheduleFlush();
}

// The session stays until its loop has run this: the protocol loop lets it go through the same
// mailbox, after it.
void Session::Close(std::uint16_t code, std::string reason) {
  ToHome([this, code, reason = std::move(reason)]() mutable { CloseHere(code, std::move(reason)); });
}

void Session::Abort() {
  ToHome([this] { AbortHere(); });
}

void Session::CloseHere(std::uint16_t code, std::string reason) {
  if (state_ == State::kUpgrading) return AbortHere();
  if (state_ != State::kOpen) return;
  state_ = State::kClosing;
  if (reason.size() > kMaximumCloseReason) reason.resize(kMaximumCloseReason);
  closeReason_ = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
  ScheduleFlush();
}

void Session::AbortHere() {
  if (state_ == State::kDone) return;
  state_ = State::kClosing;
  closeSent_ = true;
  ErrorCode ignored;
  ws_.next_layer().close(ignored);
}

// Everything sent in one pass of the loop leaves as one frame: the payloads are gathered, not copied.
void Session::ScheduleFlush() {
  if (writing_ || flushPosted_) return;
  flushPosted_ = true;
  context_.home.WriteAfterPass(shared_from_this());
}

void Session::WriteQueued() {
  flushPosted_ = false;
  Flush();
}

void Session::Flush() {
  if (writing_ || state_ == State::kDone) return;
  if (queue_.empty()) {
    if (state_ != State::kClosing || closeSent_) return;
    closeSent_ = true;
    writing_ = true;
    ws_.async_close(closeReason_, [self = shared_from_this()](const ErrorCode&) { self->writing_ = false; });
    return;
  }
  inFlight_.swap(queue_);
  buffers_.clear();
  for (const Payload& payload : inFlight_) buffers_.emplace_back(payload->data(), payload->size());
  writing_ = true;
  // A view of the buffers rather than the vector: the write operation copies its buffer sequence
  // each time it moves, and a vector would be copied, allocation and all, each time.
  ws_.async_write(
      std::span<const boost::asio::const_buffer>(buffers_),
      [self = shared_from_this()](const ErrorCode& error, std::size_t) { self->OnWritten(error); });
}

void Session::OnWritten(const ErrorCode& error) {
  writing_ = false;
  for (const Payload& payload : inFlight_) queuedBytes_ -= payload->size();
  inFlight_.clear();
  if (error) return AbortHere();
  Flush();
}

void Session::Finish() {
  if (state_ == State::kDone) return;
  state_ = State::kDone;
  upgradeDeadline_.cancel();
  ErrorCode ignored;
  ws_.next_layer().close(ignored);
  queue_.clear();
  ToProtocol([inHub = std::exchange(inHub_, false)](Session& self) {
    if (inHub) self.context_.hub.Close(self);
    self.context_.owner.Finished(self);
    if (!self.context_.home.runsProtocol())
      self.context_.home.Hand({nullptr, nullptr, [keep = self.shared_from_this()] {}});
  });
}

}  // namespace ww::realtime
