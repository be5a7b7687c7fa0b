// Test helpers of the content-server tests.
#include "servers/content/fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace ww::content::testing {

// Gives the content-server tests their folders, their log and their clients. ServedContent fills a
// temporary folder, starts a server on it and keeps the log lines that the server sends to the
// sink. SendRaw opens a connection for one request and reads until the server closes it.
// RawConnection stays open over several requests and keeps the bytes it has read but not yet used
// between calls. Failures come back as an empty path, a null server, false or status 0, so a test
// should check these before it goes on.
TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ww-content-XXXXXX").string();
  path_ = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  // An empty path means that no folder was made. The error code keeps a failed removal from
  // throwing out of a destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

void TemporaryFolder::Write(const std::filesystem::path& relative, std::string_view bytes) const {
  // Creates missing parent folders, so a test can rebuild a tree that it has removed.
  std::filesystem::create_directories((path_ / relative).parent_path());
  std::ofstream(path_ / relative, std::ios::binary | std::ios::trunc) << bytes;
}

LogSink LogLines::Sink() {
  // The sink holds a pointer to this object, which must therefore outlive whoever logs. The lock
  // lets lines arrive from other threads while a test reads.
  return [this](std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
  };
}

std::vector<std::string> LogLines::lines() const {
  std::lock_guard lock(mutex_);
  // Returns a copy made under the lock, so the caller can go through it while logging continues.
  return lines_;
}

bool LogLines::Contains(std::string_view part) const {
  std::lock_guard lock(mutex_);
  for (const std::string& line : lines_) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

namespace {

// A loopback connection whose reads give up after five seconds, or -1.
int ConnectLoopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  timeval timeout{5, 0};
  // The limit applies to each read and not to the whole reply, so a server that keeps sending can
  // take longer.
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  close(fd);
  return -1;
}

bool SendAll(int fd, std::string_view bytes) {
  // A send that takes only part of the bytes counts as failed. MSG_NOSIGNAL turns a closed peer
  // into an error; otherwise SIGPIPE would end the test program.
  return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Splits what came at the end of the head; status 0 when it is not an HTTP/1.1 reply.
RawReply SplitReply(const std::string& received, std::size_t headEnd) {
  RawReply reply;
  if (headEnd == std::string::npos || !received.starts_with("HTTP/1.1 ")) return reply;
  reply.head = received.substr(0, headEnd);
  // Skips the four characters of the blank line that ends the head.
  reply.body = received.substr(headEnd + 4);
  // "HTTP/1.1 " has nine characters, so the status number starts at offset 9.
  reply.status = std::atoi(reply.head.c_str() + 9);
  return reply;
}

}  // namespace

RawReply SendRaw(int port, const std::string& request) {
  int fd = ConnectLoopback(port);
  std::string received;
  if (fd >= 0 && SendAll(fd, request)) {
    char buffer[4096];
    // Ends when the server closes or when five seconds pass without data. A request should
    // therefore ask for "Connection: close", or the read waits for the full timeout.
    for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;)
      received.append(buffer, static_cast<std::size_t>(got));
  }
  if (fd >= 0) close(fd);
  return SplitReply(received, received.find("\r\n\r\n"));
}

RawConnection::RawConnection(int port) : fd_(ConnectLoopback(port)) {}

RawConnection::~RawConnection() {
  if (fd_ >= 0) close(fd_);
}

bool RawConnection::Send(std::string_view bytes) { return fd_ >= 0 && SendAll(fd_, bytes); }

bool RawConnection::Receive(double seconds) {
  pollfd ready{fd_, POLLIN, 0};
  // Nothing is read unless poll reports the socket as ready in time, so the wait follows the
  // caller's limit and not the five seconds of the socket.
  if (fd_ < 0 || poll(&ready, 1, static_cast<int>(seconds * 1000)) <= 0) return false;
  char buffer[4096];
  const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
  if (got <= 0) return false;
  received_.append(buffer, static_cast<std::size_t>(got));
  return true;
}

RawReply RawConnection::Read(double seconds) {
  // One deadline covers head and body together, so many small pieces cannot stretch the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  auto left = [&] {
    return std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
  };
  std::size_t headEnd;
  // Looks at the bytes already received first, as an earlier read may have brought in this reply
  // too.
  while ((headEnd = received_.find("\r\n\r\n")) == std::string::npos) {
    if (left() <= 0 || !Receive(left())) return {};
  }
  const std::string head = received_.substr(0, headEnd);
  const std::size_t lengthAt = head.find("Content-Length: ");
  // Without the header the body counts as empty. The header name has 16 characters with its colon
  // and space, and stoul stops at the line end after the digits.
  const std::size_t length = lengthAt == std::string::npos ? 0 : std::stoul(head.substr(lengthAt + 16));
  while (received_.size() < headEnd + 4 + length) {
    if (left() <= 0 || !Receive(left())) return {};
  }
  RawReply reply = SplitReply(received_.substr(0, headEnd + 4 + length), headEnd);
  // Removes just this reply, so the start of the next one stays for the next call.
  received_.erase(0, headEnd + 4 + length);
  return reply;
}

bool RawConnection::ClosedWithin(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
    pollfd ready{fd_, POLLIN, 0};
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left * 1000)) <= 0) return false;
    char buffer[4096];
    // Data that still arrives is thrown away, and the wait goes on until the connection ends or
    // the time is up. Replies that matter must be read before this call.
    if (recv(fd_, buffer, sizeof buffer, 0) <= 0) return true;
  }
}

ServedContent::ServedContent(const std::function<void(ServerSettings&)>& adjust) {
  content.Write("GameFiles/LanguageFiles/english.xml", "<texts></texts>");
  content.Write("GameFiles/LanguageFiles/hungarian.xml", "<texts></texts>");
  content.Write(kWordlist, "pes\nkočka\nmyš");
  ServerSettings settings;
  settings.contentDir = content.path();
  settings.dataDir = data.path();
  settings.port = 0;
  // Runs after the defaults, so a test can override each of them or write files into the content
  // folder before the start.
  if (adjust) adjust(settings);
  server = std::make_unique<ContentServer>(settings, log.Sink());
  // A failed start leaves a null server, while the log keeps the reason.
  if (!server->Start()) server.reset();
}

RawReply RawGet(int port, const std::string& target) {
  return SendRaw(port, "GET " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
}

// The content type goes out through the last parameter because it must name the same boundary as
// the body. Each field is a delimiter line, its header, a blank line and the value, and the
// closing delimiter has two more dashes. Values are not escaped, so they must not contain the
// boundary.
std::string MultipartBody(const std::vector<std::pair<std::string, std::string>>& fields, std::string& type) {
  const std::string boundary = "----wwtestboundary";
  type = "multipart/form-data; boundary=" + boundary;
  std::string body;
  for (const auto& [name, value] : fields) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
            "\r\n";
  }
  return body + "--" + boundary + "--\r\n";
}

}  // namespace ww::content::testing
