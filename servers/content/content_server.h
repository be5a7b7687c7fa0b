// The content server: language files, word lists and the hash check over HTTP, on event loops of
// its own (no thread per connection), so that a program, a test or the scenario runner can start
// and stop it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "servers/common/server_log.h"

namespace ww::content {

using server::LogSink;

struct ServerSettings {
  std::filesystem::path contentDir = "content";
  std::filesystem::path dataDir = "content-server-data";
  std::string bind = "127.0.0.1";
  int port = 8480;                     // 0 picks a free port
  int threads = 0;                     // I/O threads; 0: one per core of the CPU affinity
  int workers = 4;                     // threads for work that may block
  int maxConnections = 10000;          // beyond it a client is answered 503 and closed
  int keepAliveSeconds = 30;           // an idle connection is closed after it
  int requestTimeoutSeconds = 10;      // to read a request's head and body, and to write its reply
  int maxBodyBytes = 4 * 1024 * 1024;  // a larger request body is answered 413

  // Accounts: SQLite in the data folder by default, or PostgreSQL for several processes.
  std::string database = "sqlite";          // "sqlite" or "postgresql"
  std::string postgresql;                   // libpq connection string, for "postgresql"
  std::filesystem::path deviceKeyFile;      // empty: device.key in the data folder (SQLite only)
  std::filesystem::path ticketSecretFile;   // empty: no realtime tickets (503)
  std::filesystem::path avatarStore;        // empty: the data folder
  std::vector<std::string> trustedProxies;  // addresses whose X-Forwarded-For is believed
  int ticketSeconds = 120;
  int loginFailuresPerAccount = 5;
  int loginFailuresPerAddress = 20;
  int loginWindowSeconds = 900;

  // Feedback: messages of players, one file each in the "feedback" folder of the data folder.
  int feedbackPerAddress = 5;  // messages a client address may send in the window, 429 beyond
  int feedbackWindowSeconds = 3600;
};

class ContentServer {
 public:
  ContentServer(ServerSettings settings, LogSink log);
  ~ContentServer();
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  // Reads the content, binds and serves on threads of its own. False, with the reason logged,
  // when the folders or the address cannot be used.
  bool Start();
  // Returns once every thread has ended: replies under way get a moment to finish, idle and slow
  // connections are closed at once.
  void Stop();

  int port() const { return port_; }
  // "http://HOST:PORT/", the content base URL clients use.
  std::string baseUrl() const;

 private:
  class Running;  // what a started server holds: threads, sockets, files, connections

  bool PrepareFolders();

  ServerSettings settings_;
  LogSink log_;
  std::unique_ptr<Running> running_;
  int port_ = 0;
};

}  // namespace ww::content
