// One room of the load: a master that creates it, the players that join it, and its talkers (the
// master and the first to join) sending at a fixed rate, as calls to all or as voice packets; every
// member checks that each talker's messages arrive once and in order.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "latency_histogram.h"
#include "load_connection.h"
#include "load_plan.h"

namespace ww::bench {

using LoadClock = std::chrono::steady_clock;

// What the rooms of one event loop add up; written by that loop only, the counters read by others.
struct LoadTally {
  LatencyHistogram latency;                // receipts inside the measured window
  std::uint64_t measured = 0;              // deliveries inside the measured window
  std::atomic<std::uint64_t> expected{0};  // messages sent times the players who should get them
  std::atomic<std::uint64_t> received{0};
  std::atomic<int> failures{0};
  std::string firstProblem;
};

// The one clock of the run: messages carry the send time as microseconds from its origin.
struct LoadWindow {
  LoadClock::time_point origin;
  LoadClock::time_point measureFrom;
  LoadClock::time_point measureTo;  // the last message is sent before it
  std::chrono::nanoseconds period;
};

// Where the members connect: the rooms endpoint, and in voice mode the voice endpoint as well.
struct LoadTargets {
  LoadTarget rooms;
  LoadTarget voice;
};

class LoadRoom final : private LoadConnection::Listener {
 public:
  LoadRoom(boost::asio::io_context& loop, const LoadTargets& targets, std::string name, const LoadPlan& plan,
           const LoadWindow& window, LoadTally& tally, std::function<void()> ready);

  // Connects the master, which creates the room; the others join once it is there.
  void Start();
  // Sends from `first` on, one message per talker per period, until the window ends.
  void BeginSending(LoadClock::time_point first);
  // Empty when every member got every message that was sent, in order; else what went wrong.
  std::string Check() const;
  // Messages that some member never got.
  std::uint64_t Drops() const;

 private:
  // What a member got from one talker.
  struct Stream {
    std::int32_t next = 0;  // the sequence number expected next
    std::uint64_t disorder = 0;
    std::uint64_t received = 0;
  };
  struct Member {
    std::shared_ptr<LoadConnection> rooms;
    std::shared_ptr<LoadConnection> voice;
    std::int32_t actor = 0;
    std::string chatToken;
    std::map<std::int32_t, Stream> heard;  // by the talker's actor
  };

  LoadConnection::Listener& AsListener() { return *this; }
  void Opened(int tag) override;
  void Received(int tag, std::string_view frame) override;
  void Failed(int tag, const std::string& why) override;
  void Joined(std::size_t index, std::int32_t actor, std::string chatToken);
  void Ready();
  void Delivered(Member& member, std::int32_t talker, std::int32_t sequence, std::int32_t sentMicros);
  std::string Message(std::int32_t sentMicros) const;
  void Tick();
  void Problem(const std::string& what);

  boost::asio::io_context& loop_;
  const LoadTargets& targets_;
  std::string name_;
  const LoadPlan& plan_;
  const LoadWindow& window_;
  LoadTally& tally_;
  std::function<void()> ready_;
  std::vector<Member> members_;  // the master first
  int readyMembers_ = 0;
  std::int32_t sent_ = 0;  // messages of each talker
  boost::asio::steady_timer timer_;
  LoadClock::time_point nextSend_;
};

}  // namespace ww::bench
