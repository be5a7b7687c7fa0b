// One client connection of the content server: reads requests one after the other on its I/O
// thread, has them answered, writes the replies, and keeps the connection for the next request
// until the client closes it or a deadline passes. A request's head and body have one deadline
// together, however slowly the bytes come.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "servers/content/account_endpoints.h"
#include "servers/content/connection_loop.h"
#include "servers/content/content_files.h"
#include "servers/content/content_responder.h"

namespace ww::content {

struct ConnectionLimits {
  std::chrono::steady_clock::duration keepAlive;       // idle between requests
  std::chrono::steady_clock::duration requestTimeout;  // to read a request, and to write its reply
  std::uint64_t maxBodyBytes = 0;
};

class WorkerPool;

// What every connection of a server uses.
struct Serving {
  ContentFiles& files;
  const ContentResponder& responder;
  ConnectionLimits limits;
  WorkerPool& pool;
  AccountEndpoints& accounts;
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  using Clock = ConnectionLoop::Clock;

  // `peer` is the address the connection comes from, as the accept gave it.
  HttpConnection(boost::asio::ip::tcp::socket socket, boost::asio::ip::address peer, ConnectionLoop& loop,
                 const Serving& serving);

  // On the loop, for the loop.
  void Start();
  Clock::time_point deadline() const { return deadline_; }
  void Close();
  // Closes now when no request is being answered, else once its reply is written.
  void Finish();

 private:
  enum class Phase { kWaiting, kReading, kAnswering, kLingering, kClosed };

  void AwaitRequest(Clock::duration idle);
  void ReadHead();
  void OnHead(const boost::system::error_code& error);
  void ReadBody();
  void OnRequest(const boost::system::error_code& error);
  void Answer(const std::shared_ptr<const ContentSnapshot>& snapshot);
  // The work runs on a worker; its reply is sent from this connection's loop.
  void AnswerOnWorker(std::function<Reply()> work);
  void Send(Reply reply);
  void OnSent(const boost::system::error_code& error, bool keepAlive);
  void Linger();
  void Drain();
  // Whether the handler should stop: the connection is closed, or a read or write failed.
  bool Failed(const boost::system::error_code& error);

  boost::asio::ip::tcp::socket socket_;
  const boost::asio::ip::address peer_;
  ConnectionLoop& loop_;
  const Serving& serving_;
  boost::beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  Reply reply_;
  std::string head_;  // of the reply being written
  Phase phase_ = Phase::kWaiting;
  bool finishing_ = false;
  Clock::time_point deadline_;
};

}  // namespace ww::content
