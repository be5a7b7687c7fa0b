// Test helpers of the content-server tests.
#include "servers/content/fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace ww::content::testing {

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ww-content-XXXXXX").string();
  path_ = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

void TemporaryFolder::Write(const std::filesystem::path& relative, std::string_view bytes) const {
  std::filesystem::create_directories((path_ / relative).parent_path());
  std::ofstream(path_ / relative, std::ios::binary | std::ios::trunc) << bytes;
}

LogSink LogLines::Sink() {
  return [this](std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
  };
}

std::vector<std::string> LogLines::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogLines::Contains(std::string_view part) const {
  std::lock_guard lock(mutex_);
  for (const std::string& line : lines_) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

RawReply SendRaw(int port, const std::string& request) {
  RawReply reply;
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  timeval timeout{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string received;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;)
      received.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  std::size_t split = received.find("\r\n\r\n");
  if (split == std::string::npos || !received.starts_with("HTTP/1.1 ")) return reply;
  reply.head = received.substr(0, split);
  reply.body = received.substr(split + 4);
  reply.status = std::atoi(reply.head.c_str() + 9);
  return reply;
}

RawReply RawGet(int port, const std::string& target) {
  return SendRaw(port, "GET " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
}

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
