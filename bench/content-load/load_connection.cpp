// Socket work and reply framing of one load-driver connection.
#include "load_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace ww::bench {
namespace {

// Bytes of a complete reply at the front of the buffer and its status, or 0 while incomplete.
std::size_t CompleteReply(const std::string& buffer, int& status) {
  // Gives the offset of the blank line that ends the headers; until it has arrived the length of
  // the reply is unknown.
  std::size_t headEnd = buffer.find("\r\n\r\n");
  if (headEnd == std::string::npos) return 0;
  // The status code starts at offset 9 of a status line such as "HTTP/1.1 200 OK", just after the
  // version and a space.
  status = buffer.size() > 12 ? std::atoi(buffer.c_str() + 9) : 0;
  std::size_t length = 0;
  // The search starts at the end of the status line and stops at headEnd, which is itself the end
  // of the last header, so each pass looks at one header line.
  for (std::size_t line = buffer.find("\r\n"); line < headEnd; line = buffer.find("\r\n", line + 2)) {
    constexpr char kName[] = "content-length:";
    if (strncasecmp(buffer.c_str() + line + 2, kName, sizeof kName - 1) == 0) {
      length = std::strtoull(buffer.c_str() + line + 2 + sizeof kName - 1, nullptr, 10);
    }
  }
  // "HTTP/1.1 200 OK", "Content-Length: 5" and "hello" give headEnd 34 and total 34 + 4 + 5 = 43;
  // with 42 bytes read the result is still 0.
  std::size_t total = headEnd + 4 + length;
  return buffer.size() >= total ? total : 0;
}

}  // namespace

LoadConnection::~LoadConnection() { Close(); }

bool LoadConnection::Open(const std::string& host, int port, int epoll) {
  // Reopening goes through here too, so the old socket, half-read bytes and send times must go
  // first.
  Close();
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, host.c_str(), &address.sin_addr);
  int yes = 1;
  // Without this a small pipelined request could be held back until earlier bytes are
  // acknowledged, which would inflate the latencies.
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    Close();
    return false;
  }
  epoll_event event{};
  event.events = EPOLLIN;
  // LoadThread::Poll casts this pointer back, so the object must stay at its address while it is
  // registered.
  event.data.ptr = this;
  epoll_ctl(epoll, EPOLL_CTL_ADD, fd_, &event);
  return true;
}

// Closing drops the socket from the epoll set; what it waited for is forgotten.
void LoadConnection::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  received_.clear();
  sentAt_.clear();
}

bool LoadConnection::Send(const std::string& request) {
  // Taken before the send so that its cost is part of the latency. After a failed send the entry
  // stays, and pending() still counts that request.
  sentAt_.push_back(Clock::now());
  // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a fatal SIGPIPE; a
  // short write counts as failure.
  return send(fd_, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
}

bool LoadConnection::Read() {
  char buffer[65536];
  for (;;) {
    ssize_t got = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) {
      received_.append(buffer, static_cast<std::size_t>(got));
    } else {
      // An empty socket means all is read; 0 bytes means the server closed. Replies read before
      // the close remain in received_ for TakeReply.
      return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }
}

bool LoadConnection::TakeReply(Reply& reply) {
  int status = 0;
  std::size_t length = CompleteReply(received_, status);
  if (length == 0) return false;
  received_.erase(0, length);
  if (sentAt_.empty()) {
    // Record counts status 0 as an error, since it is not 200.
    reply = {0, Clock::now()};
    return true;
  }
  // HTTP/1.1 answers pipelined requests in order, so the oldest send time belongs to this reply.
  reply = {status, sentAt_.front()};
  sentAt_.pop_front();
  return true;
}

}  // namespace ww::bench
