// One room of the load: a master that creates it and sends a call to all at a fixed rate, and the
// players that join it and check that every call arrives once and in order.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "latency_histogram.h"
#include "load_connection.h"

namespace ww::bench {

using LoadClock = std::chrono::steady_clock;

// What the rooms of one event loop add up; written by that loop only, the counters read by others.
struct LoadTally {
  LatencyHistogram latency;                // receipts inside the measured window
  std::uint64_t measured = 0;              // deliveries inside the measured window
  std::atomic<std::uint64_t> expected{0};  // calls sent times the players who should get them
  std::atomic<std::uint64_t> received{0};
  std::atomic<int> failures{0};
  std::string firstProblem;
};

// The one clock of the run: call arguments carry the send time as microseconds from its origin.
struct LoadWindow {
  LoadClock::time_point origin;
  LoadClock::time_point measureFrom;
  LoadClock::time_point measureTo;  // the last call is sent before it
  std::chrono::nanoseconds period;
};

class LoadRoom final : private LoadConnection::Listener {
 public:
  LoadRoom(boost::asio::io_context& loop, const LoadTarget& target, std::string name, int players,
           const LoadWindow& window, LoadTally& tally, std::function<void()> ready);

  // Connects the master, which creates the room; the others join once it is there.
  void Start();
  // Sends calls from `first` on, one per period, until the window ends.
  void BeginCalls(LoadClock::time_point first);
  // Empty when every player got every call that was sent, in order; else what went wrong.
  std::string Check() const;

 private:
  struct Member {
    std::shared_ptr<LoadConnection> connection;
    std::int32_t next = 0;  // the sequence number of the call expected next
    std::uint64_t disorder = 0;
  };

  LoadConnection::Listener& AsListener() { return *this; }
  void Opened(int tag) override;
  void Received(int tag, std::string_view frame) override;
  void Failed(int tag, const std::string& why) override;
  void Joined(int tag);
  void Delivered(Member& member, std::int32_t sequence, std::int32_t sentMicros);
  void Tick();
  void Problem(const std::string& what);

  boost::asio::io_context& loop_;
  const LoadTarget& target_;
  std::string name_;
  const LoadWindow& window_;
  LoadTally& tally_;
  std::function<void()> ready_;
  std::vector<Member> members_;  // the master first
  int joined_ = 0;
  std::int32_t sent_ = 0;
  boost::asio::steady_timer timer_;
  LoadClock::time_point nextCall_;
};

}  // namespace ww::bench
