// Epoll-driven connections that send a request, read the whole reply, and send the next.
#include "load_driver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace ww::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Window {
  Clock::time_point start;  // measuring starts here, after the warm-up
  Clock::time_point end;
};

struct Connection {
  int fd = -1;
  std::string received;
  Clock::time_point sentAt;
};

struct Tally {
  std::uint64_t measured = 0, total = 0, errors = 0, reconnects = 0;
  std::vector<std::uint32_t> latencies;
};

// Bytes of a complete reply at the front of the buffer and its status, or 0 while incomplete.
std::size_t CompleteReply(const std::string& buffer, int& status) {
  std::size_t headEnd = buffer.find("\r\n\r\n");
  if (headEnd == std::string::npos) return 0;
  status = buffer.size() > 12 ? std::atoi(buffer.c_str() + 9) : 0;
  std::size_t length = 0;
  for (std::size_t line = buffer.find("\r\n"); line < headEnd; line = buffer.find("\r\n", line + 2)) {
    constexpr char kName[] = "content-length:";
    if (strncasecmp(buffer.c_str() + line + 2, kName, sizeof kName - 1) == 0) {
      length = std::strtoull(buffer.c_str() + line + 2 + sizeof kName - 1, nullptr, 10);
    }
  }
  std::size_t total = headEnd + 4 + length;
  return buffer.size() >= total ? total : 0;
}

bool Open(const LoadPlan& plan, Connection& connection, int epoll) {
  connection.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(plan.port));
  inet_pton(AF_INET, plan.host.c_str(), &address.sin_addr);
  int yes = 1;
  setsockopt(connection.fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  if (connect(connection.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(connection.fd);
    connection.fd = -1;
    return false;
  }
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.ptr = &connection;
  epoll_ctl(epoll, EPOLL_CTL_ADD, connection.fd, &event);
  connection.received.clear();
  return true;
}

// The requests are small enough that loopback takes each in one send.
bool Send(const LoadPlan& plan, Connection& connection) {
  connection.sentAt = Clock::now();
  return send(connection.fd, plan.request.data(), plan.request.size(), MSG_NOSIGNAL) ==
         static_cast<ssize_t>(plan.request.size());
}

bool Reopen(const LoadPlan& plan, Connection& connection, int epoll, Tally& tally) {
  if (connection.fd >= 0) close(connection.fd);
  ++tally.reconnects;
  return Open(plan, connection, epoll) && Send(plan, connection);
}

void Record(Tally& tally, const Window& window, Clock::time_point sentAt, int status) {
  Clock::time_point now = Clock::now();
  ++tally.total;
  if (status != 200) ++tally.errors;
  if (sentAt < window.start || now > window.end) return;
  ++tally.measured;
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - sentAt).count();
  tally.latencies.push_back(static_cast<std::uint32_t>(micros));
}

// Reads what arrived; on a complete reply records it and sends the next request. A server that
// closes the connection (its keep-alive limit) gets a new one and the request again.
void OnReadable(const LoadPlan& plan, Connection& connection, int epoll, const Window& window, Tally& tally) {
  char buffer[65536];
  bool closed = false;
  for (;;) {
    ssize_t got = recv(connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) {
      connection.received.append(buffer, static_cast<std::size_t>(got));
    } else {
      closed = !(got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
      break;
    }
  }
  int status = 0;
  std::size_t length = CompleteReply(connection.received, status);
  if (length > 0) {
    Record(tally, window, connection.sentAt, status);
    connection.received.erase(0, length);
  }
  if (closed) {
    if (!connection.received.empty()) ++tally.errors;  // cut off in the middle of a reply
    if (!Reopen(plan, connection, epoll, tally)) ++tally.errors;
  } else if (length > 0 && !Send(plan, connection) && !Reopen(plan, connection, epoll, tally)) {
    ++tally.errors;
  }
}

void Worker(const LoadPlan& plan, int count, Window window, Tally& tally) {
  int epoll = epoll_create1(EPOLL_CLOEXEC);
  std::vector<Connection> connections(static_cast<std::size_t>(count));
  for (Connection& connection : connections) {
    if (!Open(plan, connection, epoll) || !Send(plan, connection)) ++tally.errors;
  }
  epoll_event events[64];
  while (Clock::now() < window.end) {
    int ready = epoll_wait(epoll, events, 64, 100);
    for (int i = 0; i < ready; ++i) {
      OnReadable(plan, *static_cast<Connection*>(events[i].data.ptr), epoll, window, tally);
    }
  }
  for (Connection& connection : connections) {
    if (connection.fd >= 0) close(connection.fd);
  }
  close(epoll);
}

}  // namespace

double LoadResult::Percentile(double fraction) const {
  if (latenciesMicroseconds.empty()) return 0;
  auto index = static_cast<std::size_t>(fraction * static_cast<double>(latenciesMicroseconds.size() - 1));
  return latenciesMicroseconds[index] / 1000.0;
}

LoadResult RunLoad(const LoadPlan& plan) {
  auto toDuration = [](double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  };
  Window window;
  window.start = Clock::now() + toDuration(plan.warmupSeconds);
  window.end = window.start + toDuration(plan.seconds);
  int threads = std::max(1, std::min(plan.threads, plan.connections));
  std::vector<Tally> tallies(static_cast<std::size_t>(threads));
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    int count = plan.connections / threads + (t < plan.connections % threads ? 1 : 0);
    workers.emplace_back(Worker, std::cref(plan), count, window,
                         std::ref(tallies[static_cast<std::size_t>(t)]));
  }
  for (std::thread& worker : workers) worker.join();
  LoadResult result;
  result.seconds = plan.seconds;
  for (const Tally& tally : tallies) {
    result.measured += tally.measured;
    result.total += tally.total;
    result.errors += tally.errors;
    result.reconnects += tally.reconnects;
    result.latenciesMicroseconds.insert(result.latenciesMicroseconds.end(), tally.latencies.begin(),
                                        tally.latencies.end());
  }
  std::sort(result.latenciesMicroseconds.begin(), result.latenciesMicroseconds.end());
  return result;
}

std::string GetRequest(const std::string& host, const std::string& path) {
  return "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: content-load\r\n\r\n";
}

std::string FormRequest(const std::string& host, const std::string& path, const std::string& field,
                        const std::string& value) {
  const std::string boundary = "------------------------contentload";
  std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field + "\"\r\n\r\n" +
                     value + "\r\n--" + boundary + "--\r\n";
  return "POST " + path + " HTTP/1.1\r\nHost: " + host +
         "\r\nUser-Agent: content-load\r\nContent-Type: multipart/form-data; boundary=" + boundary +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace ww::bench
