// The life of one connection of the realtime service.
#include "servers/realtime/session.h"

#include <boost/asio/post.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket.hpp>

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

Session::Session(boost::asio::ip::tcp::socket socket, SessionContext context)
    : context_(context),
      ws_(std::move(socket)),
      upgradeDeadline_(ws_.get_executor()),
      limiter_(context.settings.messagesPerSecond, context.settings.messageBurst,
               context.settings.floodStrikes) {}

Session::~Session() = default;

void Session::Start() {
  context_.owner.Started(*this);
  request_ = std::make_unique<http::request_parser<http::empty_body>>();
  request_->header_limit(8 * 1024);
  upgradeDeadline_.expires_after(std::chrono::seconds(context_.settings.handshakeTimeoutSeconds));
  upgradeDeadline_.async_wait([self = shared_from_this()](const ErrorCode& error) {
    if (!error && self->state_ == State::kUpgrading) self->Abort();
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
  context_.hub.Open(*this);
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
  if (state_ == State::kOpen) {
    if (oversized) {
      limiter_.Strike();
      SendError(services::ErrorCode::kTooLarge,
                "a message may hold at most " + std::to_string(context_.settings.maxMessageBytes) + " bytes");
      if (limiter_.Flooding()) Close(kClosePolicy, "flooding");
    } else if (!ws_.got_binary()) {
      SendError(services::ErrorCode::kMalformed, "frames must be binary msgpack");
      Close(kClosePolicy, "malformed frame");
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
    Close(kClosePolicy, "malformed frame");
    return;
  }
  const auto now = RateLimiter::Clock::now();
  for (auto& message : decoded.messages) {
    if (state_ != State::kOpen) return;
    if (limiter_.Take(now)) {
      context_.hub.Handle(*this, std::move(message));
      continue;
    }
    if (limiter_.Flooding()) {
      context_.log("dropped a client that keeps flooding");
      ++context_.counters.floodDrops;
      SendError(services::ErrorCode::kRateLimited, "too many messages: dropped");
      Close(kClosePolicy, "flooding");
      return;
    }
    SendError(services::ErrorCode::kRateLimited,
              "over " + std::to_string(context_.settings.messagesPerSecond) + " messages a second: refused");
  }
}

void Session::SendError(services::ErrorCode code, std::string message) {
  Send(Encode(wire::Error{code, std::move(message)}));
}

void Session::Send(const Payload& payload) {
  if (state_ != State::kOpen) return;
  if (queuedBytes_ + payload->size() > static_cast<std::size_t>(context_.settings.sendQueueBytes)) {
    context_.log("dropped a client that does not read: its send queue is full");
    ++context_.counters.queueDrops;
    Abort();
    return;
  }
  queue_.push_back(payload);
  queuedBytes_ += payload->size();
  ++context_.counters.deliveries;
  ScheduleFlush();
}

void Session::Close(std::uint16_t code, std::string reason) {
  if (state_ == State::kUpgrading) return Abort();
  if (state_ != State::kOpen) return;
  state_ = State::kClosing;
  if (reason.size() > kMaximumCloseReason) reason.resize(kMaximumCloseReason);
  closeReason_ = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
  ScheduleFlush();
}

void Session::Abort() {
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
  boost::asio::post(ws_.get_executor(), [self = shared_from_this()] {
    self->flushPosted_ = false;
    self->Flush();
  });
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
  ws_.async_write(
      buffers_, [self = shared_from_this()](const ErrorCode& error, std::size_t) { self->OnWritten(error); });
}

void Session::OnWritten(const ErrorCode& error) {
  writing_ = false;
  for (const Payload& payload : inFlight_) queuedBytes_ -= payload->size();
  inFlight_.clear();
  if (error) return Abort();
  Flush();
}

void Session::Finish() {
  if (state_ == State::kDone) return;
  state_ = State::kDone;
  upgradeDeadline_.cancel();
  ErrorCode ignored;
  ws_.next_layer().close(ignored);
  if (std::exchange(inHub_, false)) context_.hub.Close(*this);
  queue_.clear();
  context_.owner.Finished(*this);
}

}  // namespace ww::realtime
