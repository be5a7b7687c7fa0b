// A content folder made at test time, a content server started on it in-process, and raw
// HTTP requests for the cases a well-behaved client library would never send.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "servers/content/content_server.h"

namespace ww::content::testing {

class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  const std::filesystem::path& path() const { return path_; }
  // Writes a file under the folder, creating its parent folders.
  void Write(const std::filesystem::path& relative, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

// Records what the server logs; request threads log too, hence the lock.
class LogLines {
 public:
  LogSink Sink();
  std::vector<std::string> lines() const;
  bool Contains(std::string_view part) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

struct RawReply {
  int status = 0;
  std::string head;  // status line and headers
  std::string body;
};

// A connection the test holds open: it sends when told and reads one reply at a time.
class RawConnection {
 public:
  explicit RawConnection(int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return fd_ >= 0; }
  bool Send(std::string_view bytes);
  // One reply: its head and a body of its Content-Length; status 0 when none came in time.
  RawReply Read(double seconds = 5);
  // Whether the server closes the connection within that time; what it sends meanwhile is dropped.
  bool ClosedWithin(double seconds);

 private:
  bool Receive(double seconds);

  int fd_ = -1;
  std::string received_;
};

// The content server in-process on a free loopback port, over a folder holding both language
// files and the Czech word list.
struct ServedContent {
  explicit ServedContent(const std::function<void(ServerSettings&)>& adjust = {});
  int port() const { return server->port(); }

  static constexpr std::string_view kWordlist = "GameFiles/Wordlists/Czech.txt";
  TemporaryFolder content;
  TemporaryFolder data;
  LogLines log;
  std::unique_ptr<ContentServer> server;
};

// Sends the bytes as they are on a fresh connection and reads until the server closes it.
RawReply SendRaw(int port, const std::string& request);
// A GET with Connection: close for the target as written.
RawReply RawGet(int port, const std::string& target);
// A POST of a multipart form with one text field per (name, value).
std::string MultipartBody(const std::vector<std::pair<std::string, std::string>>& fields, std::string& type);

}  // namespace ww::content::testing
