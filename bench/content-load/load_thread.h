// One thread of the load driver with its share of the connections. Closed loop: each connection
// sends its next request when the last reply is in. Paced (open loop): the connections take turns
// on a fixed schedule and send whether or not their earlier replies came back, so a slow server
// faces the same offered load as a fast one and its lateness shows in the latencies.
#pragma once

#include <cstdint>
#include <vector>

#include "load_connection.h"
#include "load_driver.h"

namespace ww::bench {

struct Window {
  Clock::time_point start;  // measuring starts here, after the warm-up
  Clock::time_point end;    // and ends here; a paced thread sends nothing after it
};

struct Tally {
  std::uint64_t measured = 0, total = 0, errors = 0, reconnects = 0, timeouts = 0;
  std::vector<std::uint32_t> latencies;
};

class LoadThread {
 public:
  // `interval` is the time between two paced sends of this thread, and the first goes `offset`
  // after its connections are open; both unused in a closed loop.
  LoadThread(const LoadPlan& plan, int connections, Window window, Clock::duration interval,
             Clock::duration offset);
  ~LoadThread();
  LoadThread(const LoadThread&) = delete;
  LoadThread& operator=(const LoadThread&) = delete;

  void Run();
  const Tally& tally() const { return tally_; }

 private:
  bool paced() const { return plan_.rate > 0; }
  void RunClosed();
  void RunPaced();
  void SendTurn(LoadConnection& connection);
  void WaitForLastReplies();
  // Handles what becomes readable until `until` at the latest; returns after the first batch.
  void Poll(Clock::time_point until);
  void OnReadable(LoadConnection& connection);
  void Record(const Reply& reply);
  bool Reopen(LoadConnection& connection);

  const LoadPlan& plan_;
  const Window window_;
  const Clock::duration interval_;
  const Clock::duration offset_;
  const Clock::duration timeout_;  // zero: none
  int epoll_;
  std::vector<LoadConnection> connections_;
  Tally tally_;
};

}  // namespace ww::bench
