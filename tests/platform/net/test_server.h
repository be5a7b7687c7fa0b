// An in-process HTTP server on an ephemeral loopback port for the client tests, with gates
// that hold a reply back until the test lets it go.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace ww::net::testing {

class Gate {
 public:
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Gives up after a while, so that a failing test cannot hang the server thread.
  void Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

class TestServer {
 public:
  TestServer() { http.set_keep_alive_timeout(1).set_tcp_nodelay(true); }
  ~TestServer() {
    http.stop();
    if (thread_.joinable()) thread_.join();
  }
  void Start() {
    port_ = http.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::yield();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  httplib::Server http;

 private:
  std::thread thread_;
  int port_ = 0;
};

}  // namespace ww::net::testing
