// Slow clients on the real program: two hundred connections that each send one header line a
// second cost a socket apiece, so a word list still comes at once, and SIGTERM does not wait for
// them.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "servers/content/fixture.h"
#include "servers/support/program.h"

namespace ww::content {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSlowClients = 200;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The clients and the thread that feeds them a header line each per second.
class Drippers {
 public:
  explicit Drippers(int port) {
    for (int i = 0; i < kSlowClients; ++i) {
      clients_.push_back(std::make_unique<testing::RawConnection>(port));
      clients_.back()->Send("GET /GameFiles/Wordlists/Czech.txt HTTP/1.1\r\n");
    }
    thread_ = std::thread([this] { Drip(); });
  }
  ~Drippers() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  int connected() const {
    int count = 0;
    for (const auto& client : clients_) count += client->connected() ? 1 : 0;
    return count;
  }
  // Waits until every client has sent that many header lines.
  void WaitForRounds(int rounds) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return rounds_ >= rounds; });
  }

 private:
  void Drip() {
    std::unique_lock lock(mutex_);
    for (int line = 0; !stop_; ++line) {
      lock.unlock();
      for (const auto& client : clients_) client->Send("X-Slow-" + std::to_string(line) + ": still here\r\n");
      lock.lock();
      ++rounds_;
      wake_.notify_all();
      wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; });
    }
  }

  std::vector<std::unique_ptr<testing::RawConnection>> clients_;
  std::mutex mutex_;
  std::condition_variable wake_;
  int rounds_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

TEST(SlowClients, DrippingHeadsCostASocketEachAndStopDoesNotWaitForThem) {
  testing::TemporaryFolder folder;
  folder.Write("content/GameFiles/Wordlists/Czech.txt", "pes\nkočka");
  server::testing::Program program(
      WW_CONTENT_SERVER_PROGRAM, {"--port", "0", "--content", (folder.path() / "content").string(), "--data",
                                  (folder.path() / "data").string()});
  const int port = program.WaitForPort();
  ASSERT_GT(port, 0);
  Drippers drippers(port);
  ASSERT_EQ(drippers.connected(), kSlowClients);
  for (int rounds : {1, 3}) {
    drippers.WaitForRounds(rounds);
    const auto start = Clock::now();
    EXPECT_EQ(testing::RawGet(port, "/GameFiles/Wordlists/Czech.txt").body, "pes\nkočka");
    EXPECT_LT(SecondsSince(start), 2.0) << "after " << rounds << " lines from each slow client";
  }
  const auto stopping = Clock::now();
  kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.WaitForExit(), 0);
  EXPECT_LT(SecondsSince(stopping), 3.0);
  EXPECT_EQ(program.lines().back().substr(25), "stopped");
}

}  // namespace
}  // namespace ww::content
