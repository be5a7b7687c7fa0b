// Token-bucket refills and strikes.
#include "servers/realtime/rate_limiter.h"

#include <algorithm>

namespace ww::realtime {

RateLimiter::RateLimiter(double perSecond, double burst, int maxStrikes)
    : perSecond_(perSecond), burst_(burst), maxStrikes_(maxStrikes), tokens_(burst) {}

bool RateLimiter::Take(Clock::time_point now) {
  if (last_ != Clock::time_point{}) {
    const double elapsed = std::chrono::duration<double>(now - last_).count();
    tokens_ = std::min(burst_, tokens_ + std::max(0.0, elapsed) * perSecond_);
  }
  last_ = now;
  // A full bucket means the client has kept to the rate for a while: it is not flooding.
  if (tokens_ >= burst_) strikes_ = 0;
  if (tokens_ < 1) {
    ++strikes_;
    return false;
  }
  tokens_ -= 1;
  return true;
}

}  // namespace ww::realtime
