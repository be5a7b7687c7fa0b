// The content server: language files, word lists and the hash check over HTTP, on a thread
// pool of its own, so that a program, a test or the scenario runner can start and stop it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "servers/content/content_files.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace ww::content {

struct ServerSettings {
  std::filesystem::path contentDir = "content";
  std::filesystem::path dataDir = "content-server-data";
  std::string bind = "127.0.0.1";
  int port = 8480;  // 0 picks a free port
  // Each open connection holds a thread while it is kept alive, so this bounds the clients
  // served at once.
  int threads = 64;
};

class ContentServer {
 public:
  ContentServer(ServerSettings settings, LogSink log);
  ~ContentServer();
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  // Reads the content, binds and serves on a thread of its own. False, with the reason logged,
  // when the folders or the address cannot be used.
  bool Start();
  // Returns once the listening thread has ended; open connections are finished first.
  void Stop();

  int port() const { return port_; }
  // "http://HOST:PORT/", the content base URL clients use.
  std::string baseUrl() const;

 private:
  bool PrepareFolders();
  void Route();
  void ServeFile(const httplib::Request& request, httplib::Response& response);
  void CheckFilesHash(const httplib::Request& request, httplib::Response& response);
  void RefuseMethod(const httplib::Request& request, httplib::Response& response);

  ServerSettings settings_;
  LogSink log_;
  std::unique_ptr<ContentFiles> files_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace ww::content
