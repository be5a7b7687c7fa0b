// The life of one connection of the realtime service.
#include "servers/realtime/session.h"

#include <sys/socket.h>

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <cerrno>
#include <cstring>

namespace ww::realtime {

namespace beast = boost::beast;
namespace http = beast::http;
namespace wire = services::wire;

namespace {

// A connection keeps a buffer this large for a message that comes in pieces; a larger one is
// given back once the message is through.
constexpr std::size_t kKeptBufferBytes = 16 * 1024;
// Reads at one readiness before the other connections of the loop get their turn.
constexpr int kReadsPerTurn = 4;
// Pieces of one sendmsg; a longer backlog takes more than one call.
constexpr std::size_t kPiecesPerWrite = 256;

// An IPv4 client of a dual-stack listener counts as its IPv4 address.
std::string SourceAddress(const LoopSocket& socket) {
  boost::system::error_code error;
  auto address = socket.remote_endpoint(error).address();
  if (address.is_v6() && address.to_v6().is_v4_mapped())
    address = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
  return address.to_string();
}

// What serves the path of the request, or null.
Endpoint* EndpointFor(beast::string_view target, const Endpoints& endpoints) {
  const auto path = target.substr(0, target.find('?'));
  if (path == "/rooms") return &endpoints.rooms;
  if (path == "/chat") return &endpoints.chat;
  if (path == "/voice") return &endpoints.voice;
  return nullptr;
}

}  // namespace

struct Session::Upgrade {
  http::request_parser<http::empty_body> request;
  beast::flat_buffer buffer;
  UpgradeResponse refusal;
  std::string accepted;
};

Session::Session(LoopSocket socket, SessionContext context)
    : context_(context),
      socket_(std::move(socket)),
      deadline_(socket_.get_executor()),
      limiter_(context.settings.messagesPerSecond, context.settings.messageBurst,
               context.settings.floodStrikes),
      // Past a generous multiple of the limit a message is not skipped but ends the connection.
      parser_(static_cast<std::uint64_t>(context.settings.maxMessageBytes) * 16) {}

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
  upgrade_ = std::make_unique<Upgrade>();
  upgrade_->request.header_limit(8 * 1024);
  ArmDeadline(std::chrono::seconds(context_.settings.handshakeTimeoutSeconds));
  http::async_read(
      socket_, upgrade_->buffer, upgrade_->request,
      [self = shared_from_this()](const ErrorCode& error, std::size_t) { self->OnRequest(error); });
}

void Session::OnRequest(const ErrorCode& error) {
  if (error || state_ != State::kUpgrading) return Finish();
  const auto& request = upgrade_->request.get();
  if (!beast::websocket::is_upgrade(request))
    return Refuse(Refusal(http::status::upgrade_required, "this service speaks WebSocket only\n"));
  endpoint_ = EndpointFor(request.target(), context_.endpoints);
  if (!endpoint_)
    return Refuse(Refusal(http::status::not_found, "no endpoint " + std::string(request.target()) + "\n"));
  if (auto refusal = RefuseHandshake(request)) return Refuse(std::move(*refusal));
  upgrade_->accepted = SwitchingProtocols(request);
  boost::asio::async_write(
      socket_, boost::asio::buffer(upgrade_->accepted),
      [self = shared_from_this()](const ErrorCode& e, std::size_t) { self->OnUpgraded(e); });
}

void Session::Refuse(UpgradeResponse response) {
  upgrade_->refusal = std::move(response);
  http::async_write(socket_, upgrade_->refusal,
                    [self = shared_from_this()](const ErrorCode&, std::size_t) { self->Finish(); });
}

void Session::OnUpgraded(const ErrorCode& error) {
  if (error || state_ != State::kUpgrading) return Finish();
  state_ = State::kOpen;
  ErrorCode ignored;
  socket_.non_blocking(true, ignored);
  ArmDeadline(std::chrono::seconds(context_.settings.idleTimeoutSeconds) / 2);
  endpointTold_ = true;
  ToProtocol([address = SourceAddress(socket_)](Session& self) { self.endpoint_->Open(self, address); });
  // What the client sent right behind its request starts its frames.
  const auto early = upgrade_->buffer.data();
  Parse(std::span<char>(static_cast<char*>(early.data()), early.size()));
  upgrade_.reset();
  WaitReadable();
}

void Session::WaitReadable() {
  socket_.async_wait(LoopSocket::wait_read,
                     [self = shared_from_this()](const ErrorCode& error) { self->OnReadable(error); });
}

void Session::OnReadable(const ErrorCode& error) {
  if (error) return Finish();
  for (int read = 0; read < kReadsPerTurn; ++read) {
    switch (ReadSome()) {
      case ReadResult::kEnded:
        return Finish();
      case ReadResult::kDrained:
        return WaitReadable();
      case ReadResult::kMore:
        break;
    }
  }
  boost::asio::post(socket_.get_executor(), [self = shared_from_this()] { self->OnReadable({}); });
}

// Reads into the loop's buffer, behind what was left of the last read. A short read leaves the
// socket drained: the wait for readiness that follows asks the kernel afresh.
Session::ReadResult Session::ReadSome() {
  if (state_ == State::kDone || !socket_.is_open()) return ReadResult::kEnded;
  const auto buffer = context_.home.readBuffer();
  const std::size_t kept = unparsed_.size();
  std::memcpy(buffer.data(), unparsed_.data(), kept);
  const ssize_t got = ::recv(socket_.native_handle(), buffer.data() + kept, buffer.size() - kept, 0);
  if (got == 0) return ReadResult::kEnded;
  if (got < 0) {
    if (errno == EINTR) return ReadResult::kMore;
    return errno == EAGAIN || errno == EWOULDBLOCK ? ReadResult::kDrained : ReadResult::kEnded;
  }
  idleTicks_ = 0;
  const auto received = static_cast<std::size_t>(got);
  if (state_ == State::kDraining) {
    unparsed_.clear();
  } else {
    Parse(buffer.first(kept + received));
  }
  return received < buffer.size() - kept ? ReadResult::kDrained : ReadResult::kMore;
}

void Session::Parse(std::span<char> bytes) {
  std::size_t at = 0;
  while (ReadingFrames()) {
    const FrameEvent event = parser_.Next(bytes.subspan(at));
    at += event.consumed;
    if (event.kind == FrameEvent::Kind::kMore) break;
    OnFrame(event);
  }
  if (ReadingFrames()) {
    unparsed_.assign(bytes.data() + at, bytes.size() - at);
  } else {
    unparsed_.clear();
  }
}

bool Session::ReadingFrames() const {
  return (state_ == State::kOpen || state_ == State::kClosing) && !closeReceived_;
}

void Session::OnFrame(const FrameEvent& event) {
  switch (event.kind) {
    case FrameEvent::Kind::kData:
      // Once the connection closes, messages are read to their end and thrown away.
      if (Serving()) OnData(event);
      return;
    case FrameEvent::Kind::kPing:
      return QueueControl(ControlOpcode::kPong, event.data);
    case FrameEvent::Kind::kClose:
      // The closing handshake: the client's code goes back to it.
      return ClientDone(event.code == kCloseNoStatus ? kCloseNormal : event.code);
    case FrameEvent::Kind::kFail:
      return ClientDone(event.code);
    case FrameEvent::Kind::kPong:
    case FrameEvent::Kind::kMore:
      return;
  }
}

// The answering close frame follows the replies to what the client sent before; when the service
// was closing already, its own close frame is the answer.
void Session::ClientDone(std::uint16_t code) {
  closeReceived_ = true;
  if (Serving()) return CloseAfterReplies(code, "");
  TearDownWhenThrough();
}

void Session::OnData(const FrameEvent& event) {
  messageBytes_ += event.data.size();
  // An oversized message is read to its end and thrown away as it comes, so it costs no memory.
  if (messageBytes_ > static_cast<std::size_t>(context_.settings.maxMessageBytes)) {
    oversized_ = true;
    message_.clear();
  } else if (!event.last || !message_.empty()) {
    message_.append(event.data);
  }
  if (!event.last) return;
  // A message that came whole is handled where it was read, without a copy.
  EndOfMessage(event.text, message_.empty() ? event.data : std::string_view(message_));
  message_.clear();
  if (message_.capacity() > kKeptBufferBytes) std::string().swap(message_);
}

void Session::EndOfMessage(bool text, std::string_view data) {
  const bool oversized = std::exchange(oversized_, false);
  messageBytes_ = 0;
  if (oversized) {
    limiter_.Strike();
    SendError(services::ErrorCode::kTooLarge,
              "a message may hold at most " + std::to_string(context_.settings.maxMessageBytes) + " bytes");
    if (limiter_.Flooding()) CloseAfterReplies(kClosePolicy, "flooding");
  } else if (text) {
    SendError(services::ErrorCode::kMalformed, "frames must be binary msgpack");
    CloseAfterReplies(kClosePolicy, "malformed frame");
  } else {
    Dispatch(data);
  }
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
        self.endpoint_->Handle(self, std::move(message));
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
// loop, so the close takes the same way. Nothing more is passed on meanwhile.
void Session::CloseAfterReplies(std::uint16_t code, CloseReason reason) {
  if (!Serving()) return;
  closeRequested_ = true;
  ToProtocol([code, reason](Session& self) { self.Close(code, reason); });
}

void Session::Send(const Payload& payload) {
  ++context_.counters.deliveries;
  if (context_.home.runsProtocol()) return Queue(payload);
  context_.home.Hand({this, payload, {}});
}

void Session::Queue(const Payload& payload) {
  if (state_ != State::kOpen || !Admit(payload->size())) return;
  queue_.push_back(payload);
  ScheduleFlush();
}

// A client that sends pings and never reads their pongs is dropped at the same bound as one that
// does not read its messages.
bool Session::Admit(std::size_t bytes) {
  if (queuedBytes_ + bytes <= static_cast<std::size_t>(context_.settings.sendQueueBytes)) {
    queuedBytes_ += bytes;
    return true;
  }
  context_.log("dropped a client that does not read: its send queue is full");
  ++context_.counters.queueDrops;
  AbortHere();
  return false;
}

void Session::QueueControl(ControlOpcode opcode, std::string_view payload) {
  const std::size_t before = control_.size();
  AppendControlFrame(opcode, payload, control_);
  if (Admit(control_.size() - before)) ScheduleFlush();
}

// The session stays until its loop has run this: the protocol loop lets it go through the same
// mailbox, after it.
void Session::Close(std::uint16_t code, CloseReason reason) {
  ToHome([this, code, reason] { CloseHere(code, reason); });
}

void Session::Abort() {
  ToHome([this] { AbortHere(); });
}

void Session::CloseHere(std::uint16_t code, CloseReason reason) {
  if (state_ == State::kUpgrading) return AbortHere();
  if (state_ != State::kOpen) return;
  state_ = State::kClosing;
  closeFrame_ = CloseFrame(code, reason.text());
  ArmDeadline(std::chrono::seconds(context_.settings.handshakeTimeoutSeconds));
  ScheduleFlush();
}

// Once both close frames have crossed and every pong owed is written.
void Session::TearDownWhenThrough() {
  if (closeWritten_ && closeReceived_ && batch_.empty() && control_.empty()) TearDown();
}

// The client has the last word: it ends the stream once it has read everything.
void Session::TearDown() {
  state_ = State::kDraining;
  ErrorCode ignored;
  socket_.shutdown(LoopSocket::shutdown_send, ignored);
}

// Whatever waits on the socket returns with an error once it is closed, and the connection
// finishes then, never inside a send.
void Session::AbortHere() {
  if (state_ == State::kDone) return;
  state_ = State::kDraining;
  ErrorCode ignored;
  socket_.close(ignored);
}

void Session::ArmDeadline(std::chrono::steady_clock::duration after) {
  const std::uint64_t turn = ++deadlineTurn_;
  deadline_.expires_after(after);
  deadline_.async_wait([self = shared_from_this(), turn](const ErrorCode& error) {
    if (!error && turn == self->deadlineTurn_) self->OnDeadline();
  });
}

// Open, a tick comes every half of the idle timeout: the first with nothing read since the one
// before sends a ping, the second ends the connection. Otherwise the upgrade or the closing
// handshake took too long.
void Session::OnDeadline() {
  if (state_ != State::kOpen || idleTicks_ > 0) return AbortHere();
  ++idleTicks_;
  QueueControl(ControlOpcode::kPing, {});
  ArmDeadline(std::chrono::seconds(context_.settings.idleTimeoutSeconds) / 2);
}

// Everything sent in one pass of the loop leaves as one frame: the payloads are gathered, not copied.
void Session::ScheduleFlush() {
  if (waitingToWrite_ || flushPosted_) return;
  flushPosted_ = true;
  context_.home.WriteAfterPass(shared_from_this());
}

void Session::WriteQueued() {
  flushPosted_ = false;
  Flush();
}

void Session::Flush() {
  while (!waitingToWrite_ && !inRing_ && (state_ == State::kOpen || state_ == State::kClosing)) {
    if (batch_.empty() && !FillBatch()) return;
    if (SendRing* ring = context_.home.ring();
        ring && ring->Send(shared_from_this(), socket_.native_handle(), batch_)) {
      inRing_ = true;
      return;
    }
    switch (WriteSome()) {
      case WriteResult::kBlocked:
        return WaitWritable();
      case WriteResult::kFailed:
        return AbortHere();
      case WriteResult::kWritten:
        BatchWritten();
        break;
    }
  }
}

void Session::Sent(int result) {
  inRing_ = false;
  if (state_ != State::kOpen && state_ != State::kClosing) return;
  if (result == -EAGAIN || result == -EWOULDBLOCK) return WaitWritable();
  if (result < 0) return AbortHere();
  batch_.Advance(static_cast<std::size_t>(result));
  if (batch_.done()) BatchWritten();
  Flush();
}

// The control frames go first, at the boundary of the frames before; the close frame, once
// there is one, after the last payload queued.
bool Session::FillBatch() {
  closeInBatch_ = !closeFrame_.empty();
  batch_.Fill(control_, queue_, closeFrame_);
  return !batch_.empty();
}

// Straight from the pass, without an asynchronous operation, when the loop has no ring (or it is
// full): most writes go whole at once.
Session::WriteResult Session::WriteSome() {
  iovec pieces[kPiecesPerWrite];
  for (;;) {
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = batch_.Gather(pieces);
    const ssize_t sent = ::sendmsg(socket_.native_handle(), &message, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK ? WriteResult::kBlocked : WriteResult::kFailed;
    }
    batch_.Advance(static_cast<std::size_t>(sent));
    if (batch_.done()) return WriteResult::kWritten;
  }
}

void Session::BatchWritten() {
  queuedBytes_ -= batch_.queuedBytes();
  batch_.Clear();
  if (std::exchange(closeInBatch_, false)) closeWritten_ = true;
  TearDownWhenThrough();
}

void Session::WaitWritable() {
  waitingToWrite_ = true;
  // The rest goes with the next pass's writes.
  socket_.async_wait(LoopSocket::wait_write, [self = shared_from_this()](const ErrorCode& error) {
    self->waitingToWrite_ = false;
    if (!error) self->ScheduleFlush();
  });
}

void Session::Finish() {
  if (state_ == State::kDone) return;
  state_ = State::kDone;
  deadline_.cancel();
  ErrorCode ignored;
  socket_.close(ignored);
  queue_.clear();
  batch_.Clear();
  ToProtocol([told = std::exchange(endpointTold_, false)](Session& self) {
    if (told) self.endpoint_->Close(self);
    self.context_.owner.Finished(self);
    if (!self.context_.home.runsProtocol())
      self.context_.home.Hand({nullptr, nullptr, [keep = self.shared_from_this()] {}});
  });
}

}  // namespace ww::realtime
