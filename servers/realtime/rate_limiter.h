// A token bucket per connection, with strikes that only a client which calms down clears.
#pragma once

#include <chrono>

namespace ww::realtime {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  RateLimiter(double perSecond, double burst, int maxStrikes);

  // Takes one token; false refuses the message and counts a strike.
  bool Take(Clock::time_point now);
  // Refused messages since the bucket was last full; past maxStrikes the client is flooding.
  bool Flooding() const { return strikes_ > maxStrikes_; }
  void Strike() { ++strikes_; }

 private:
  double perSecond_;
  double burst_;
  int maxStrikes_;
  double tokens_;
  int strikes_ = 0;
  Clock::time_point last_{};
};

}  // namespace ww::realtime
