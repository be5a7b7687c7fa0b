// Sliding-window and byte-bucket accounting of the channels.
#include "servers/realtime/channel_limits.h"

#include <algorithm>

namespace ww::realtime {

bool MessageWindow::Take(ChannelClock::time_point now) {
  while (!taken_.empty() && taken_.front() + window_ <= now) taken_.pop_front();
  // The refusal returns before the push, so a client that keeps trying does not lengthen its own
  // wait.
  if (taken_.size() >= most_) return false;
  taken_.push_back(now);
  return true;
}

bool ByteBudget::Take(std::size_t bytes, ChannelClock::time_point now) {
  if (last_ != ChannelClock::time_point{}) {
    const double elapsed = std::chrono::duration<double>(now - last_).count();
    // At 1000 bytes a second with 200 left, half a second brings 700, and two seconds stop at
    // 1000.
    bytes_ = std::min(perSecond_, bytes_ + std::max(0.0, elapsed) * perSecond_);
  }
  last_ = now;
  if (static_cast<double>(bytes) > bytes_) return false;
  bytes_ -= static_cast<double>(bytes);
  return true;
}

}  // namespace ww::realtime
