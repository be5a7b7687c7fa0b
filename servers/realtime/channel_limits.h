// The per-actor limits of the chat and voice channels: so many chat messages in a sliding window,
// and a byte rate for voice.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace ww::realtime {

using ChannelClock = std::chrono::steady_clock;

// At most `most` messages in any `window`; a refused message does not count.
class MessageWindow {
 public:
  MessageWindow(int most, ChannelClock::duration window) : most_(most), window_(window) {}
  bool Take(ChannelClock::time_point now);

 private:
  std::size_t most_;
  ChannelClock::duration window_;
  std::deque<ChannelClock::time_point> taken_;  // the accepted ones still inside the window
};

// A bucket of bytes that refills at `perSecond` and holds one second of them, so that a talker
// may send a second's worth at once after a pause but no more on average.
class ByteBudget {
 public:
  explicit ByteBudget(int perSecond) : perSecond_(perSecond), bytes_(perSecond) {}
  // Takes `bytes`; false, taking nothing, when the bucket does not hold them.
  bool Take(std::size_t bytes, ChannelClock::time_point now);

 private:
  double perSecond_;
  double bytes_;
  ChannelClock::time_point last_{};
};

}  // namespace ww::realtime
