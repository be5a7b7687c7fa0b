// One client WebSocket connection of the load driver on a shared event loop: connects, upgrades,
// reads whole frames and writes queued frames one at a time.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace ww::bench {

struct LoadTarget {
  boost::asio::ip::tcp::endpoint endpoint;
  std::string host;    // the Host header
  std::string target;  // the request path, "/rooms"
};

class LoadConnection : public std::enable_shared_from_this<LoadConnection> {
 public:
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void Opened(int tag) = 0;
    virtual void Received(int tag, std::string_view frame) = 0;
    virtual void Failed(int tag, const std::string& why) = 0;
  };

  LoadConnection(boost::asio::io_context& loop, const LoadTarget& target, Listener& listener, int tag);

  void Start();
  void Send(std::string frame);

 private:
  using ErrorCode = boost::system::error_code;

  void OnConnected(const ErrorCode& error);
  void OnUpgraded(const ErrorCode& error);
  void Read();
  void Write();
  void Fail(const char* step, const ErrorCode& error);

  const LoadTarget& target_;
  Listener& listener_;
  int tag_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  bool open_ = false;
  bool writing_ = false;
  bool failed_ = false;
};

}  // namespace ww::bench
