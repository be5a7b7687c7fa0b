// Reading, answering and writing on one content-server connection.
#include "servers/content/http_connection.h"

#include <array>
#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <string>
#include <string_view>

#include "servers/content/request_target.h"
#include "servers/content/worker_pool.h"

namespace ww::content {
namespace {

using boost::asio::ip::tcp;
using boost::system::error_code;

// The head of a request: room for a long target or a few cookies, little for anything else.
constexpr std::uint32_t kMostHeadBytes = 16 * 1024;
constexpr std::size_t kReadBufferBytes = 64 * 1024;
// An idle connection gives back a read buffer that a large request made grow.
constexpr std::size_t kIdleBufferBytes = 4 * 1024;
// After its last reply, how long a connection reads what the client still sends, so that closing
// it does not reset the connection before the client has read the reply.
constexpr std::chrono::seconds kLinger{1};
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

bool IsHttpError(const error_code& error) {
  return error.category() == http::make_error_code(http::error::bad_method).category();
}

// The head of a reply as it goes on the wire, in one piece. Beast's serializer walks a buffer
// sequence of every field that costs more instructions than the rest of a GET, and hands the
// kernel each field as a piece of its own.
void WriteHead(const http::response_header<>& head, std::string& out) {
  const boost::beast::string_view reason = head.reason();
  out.reserve(256);
  out += head.version() == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
  out += std::to_string(head.result_int());
  out += ' ';
  out.append(reason.data(), reason.size());
  out += "\r\n";
  for (const auto& field : head) {
    out.append(field.name_string().data(), field.name_string().size());
    out += ": ";
    out.append(field.value().data(), field.value().size());
    out += "\r\n";
  }
  out += "\r\n";
}

bool AsksToContinue(const Request& request) {
  const auto expect = request.find(http::field::expect);
  return expect != request.end() && boost::beast::iequals(expect->value(), "100-continue");
}

}  // namespace

HttpConnection::HttpConnection(tcp::socket socket, boost::asio::ip::address peer, ConnectionLoop& loop,
                               const Serving& serving)
    : socket_(std::move(socket)),
      peer_(std::move(peer)),
      loop_(loop),
      serving_(serving),
      buffer_(kReadBufferBytes) {}

void HttpConnection::Start() { AwaitRequest(serving_.limits.requestTimeout); }

void HttpConnection::Close() {
  if (phase_ == Phase::kClosed) return;
  phase_ = Phase::kClosed;
  error_code ignored;
  socket_.close(ignored);
  loop_.Forget(*this);  // may be the last owner: nothing may follow
}

void HttpConnection::Finish() {
  finishing_ = true;
  if (phase_ == Phase::kWaiting || phase_ == Phase::kReading) Close();
}

bool HttpConnection::Failed(const error_code& error) {
  if (phase_ == Phase::kClosed) return true;
  if (!error) return false;
  Close();
  return true;
}

// Waiting costs no buffer: the connection only asks to be told when bytes arrive.
void HttpConnection::AwaitRequest(Clock::duration idle) {
  phase_ = Phase::kWaiting;
  deadline_ = Clock::now() + idle;
  if (finishing_) return Close();
  if (buffer_.size() > 0) return ReadHead();  // the next request came with the last one
  if (buffer_.capacity() > kIdleBufferBytes) buffer_.shrink_to_fit();
  socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](const error_code& error) {
    if (!self->Failed(error)) self->ReadHead();
  });
}

void HttpConnection::ReadHead() {
  phase_ = Phase::kReading;
  deadline_ = Clock::now() + serving_.limits.requestTimeout;
  parser_.emplace();
  parser_->header_limit(kMostHeadBytes);
  parser_->body_limit(serving_.limits.maxBodyBytes);
  http::async_read_header(
      socket_, buffer_, *parser_,
      [self = shared_from_this()](const error_code& error, std::size_t) { self->OnHead(error); });
}

void HttpConnection::OnHead(const error_code& error) {
  if (phase_ == Phase::kClosed) return;
  // A body in a coding other than chunked has no length the server could know.
  if (!error && !parser_->chunked() && parser_->get().count(http::field::transfer_encoding) > 0)
    return OnRequest(http::error::bad_transfer_encoding);
  if (error || parser_->is_done()) return OnRequest(error);
  if (!AsksToContinue(parser_->get())) return ReadBody();
  boost::asio::async_write(socket_, boost::asio::buffer(kContinue),
                           [self = shared_from_this()](const error_code& written, std::size_t) {
                             if (!self->Failed(written)) self->ReadBody();
                           });
}

void HttpConnection::ReadBody() {
  http::async_read(
      socket_, buffer_, *parser_,
      [self = shared_from_this()](const error_code& error, std::size_t) { self->OnRequest(error); });
}

void HttpConnection::OnRequest(const error_code& error) {
  if (phase_ == Phase::kClosed) return;
  // A client that left, or a socket that failed, gets no reply; a request that is not HTTP does.
  if (error == http::error::end_of_stream || error == http::error::partial_message ||
      (error && !IsHttpError(error)))
    return Close();
  phase_ = Phase::kAnswering;
  deadline_ = Clock::now() + serving_.limits.requestTimeout;
  if (error) {
    const std::string_view head(static_cast<const char*>(buffer_.data().data()), buffer_.size());
    return Send(ContentResponder::Unreadable(error, head));
  }
  if (std::shared_ptr<const ContentSnapshot> snapshot = serving_.files.Current()) return Answer(snapshot);
  // The answer is made back on this connection's loop, whichever thread read the files.
  serving_.files.Refresh([self = shared_from_this(), executor = socket_.get_executor()](
                             std::shared_ptr<const ContentSnapshot> snapshot) mutable {
    boost::asio::post(executor,
                      [self = std::move(self), snapshot = std::move(snapshot)] { self->Answer(snapshot); });
  });
}

void HttpConnection::Answer(const std::shared_ptr<const ContentSnapshot>& snapshot) {
  if (phase_ == Phase::kClosed) return;
  if (!snapshot) return Send(ContentResponder::Busy());
  const Request& request = parser_->get();
  const DecodedPath target = DecodeRequestPath({request.target().data(), request.target().size()});
  if (target.ok()) {
    if (auto taken = serving_.accounts.Take(request, target.path, peer_)) {
      if (taken->now) return Send(std::move(*taken->now));
      return AnswerOnWorker(std::move(taken->work));
    }
  }
  Send(serving_.responder.Respond(request, target, snapshot));
}

void HttpConnection::AnswerOnWorker(std::function<Reply()> work) {
  auto task = [self = shared_from_this(), executor = socket_.get_executor(), work = std::move(work)] {
    auto reply = std::make_shared<Reply>(work());
    boost::asio::post(executor, [self, reply] {
      if (self->phase_ != Phase::kClosed) self->Send(std::move(*reply));
    });
  };
  if (!serving_.pool.TrySubmit(std::move(task))) Send(ContentResponder::Busy());
}

void HttpConnection::Send(Reply reply) {
  const bool keepAlive = !reply.close && !finishing_ && parser_->get().keep_alive();
  reply_ = std::move(reply);
  if (!reply_.close && parser_->get().version() == 10) reply_.message.version(10);
  reply_.message.keep_alive(keepAlive);
  WriteHead(reply_.message.base(), head_);
  const auto& body = reply_.message.body();
  const std::array<boost::asio::const_buffer, 2> pieces{boost::asio::buffer(head_),
                                                        boost::asio::buffer(body.data(), body.size())};
  boost::asio::async_write(socket_, pieces,
                           [self = shared_from_this(), keepAlive](const error_code& error, std::size_t) {
                             self->OnSent(error, keepAlive);
                           });
}

void HttpConnection::OnSent(const error_code& error, bool keepAlive) {
  if (Failed(error)) return;
  reply_ = {};  // lets go of the snapshot it was sent from
  std::string().swap(head_);
  parser_.reset();
  if (!keepAlive) return Linger();
  AwaitRequest(serving_.limits.keepAlive);
}

void HttpConnection::Linger() {
  phase_ = Phase::kLingering;
  deadline_ = Clock::now() + kLinger;
  error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_send, ignored);
  Drain();
}

void HttpConnection::Drain() {
  buffer_.clear();
  socket_.async_read_some(buffer_.prepare(kIdleBufferBytes),
                          [self = shared_from_this()](const error_code& error, std::size_t) {
                            if (!self->Failed(error)) self->Drain();
                          });
}

}  // namespace ww::content
