// One kept-alive connection of the load driver: its socket, the bytes of replies not yet whole,
// and when each request it still waits for was sent (several when requests are sent on a
// schedule, since then they are pipelined).
#pragma once

#include <chrono>
#include <deque>
#include <string>

namespace ww::bench {

using Clock = std::chrono::steady_clock;

struct Reply {
  int status = 0;
  Clock::time_point sentAt;
};

class LoadConnection {
 public:
  LoadConnection() = default;
  ~LoadConnection();
  LoadConnection(const LoadConnection&) = delete;
  LoadConnection& operator=(const LoadConnection&) = delete;

  // Connects (blocking) and registers with the epoll set, readable events carrying `this`.
  bool Open(const std::string& host, int port, int epoll);
  void Close();
  bool open() const { return fd_ >= 0; }
  // The requests are small enough that loopback takes each in one send.
  bool Send(const std::string& request);
  // Reads what has arrived; false when the server closed the connection or it failed.
  bool Read();
  // The next complete reply at the front of what was read, if there is one; the request it answers
  // is no longer pending. A reply to no request has status 0.
  bool TakeReply(Reply& reply);

  std::size_t pending() const { return sentAt_.size(); }
  // Whether part of a reply has been read and not the rest.
  bool partial() const { return !received_.empty(); }

 private:
  int fd_ = -1;
  std::string received_;
  std::deque<Clock::time_point> sentAt_;
};

}  // namespace ww::bench
