// Wrong private-room passwords, counted per connection and per source address, so that a password
// cannot be found by trying: each wrong one is answered later than the one before, a connection
// that gave ten is refused every password for a minute, and an address that gave ten in the last
// second, over all its connections, is refused every password until it slows down. Each throttle
// is logged once, as it begins. Times are given by the caller, so any clock drives it.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

#include "servers/common/server_log.h"

namespace ww::realtime {

class PasswordGuard {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kTriesPerConnection = 10;
  static constexpr int kTriesPerAddressSecond = 10;
  static constexpr std::chrono::seconds kLockout{60};
  static constexpr std::chrono::milliseconds kFirstDelay{250};  // doubled with each wrong one
  static constexpr std::chrono::seconds kLongestDelay{4};

  // What a connection keeps of its own wrong passwords.
  struct Tries {
    int wrong = 0;
    Clock::time_point lockedUntil{};
  };

  // Its spans of time pass `timeScale` times faster than real time, as the rooms' timers do.
  PasswordGuard(server::LogSink log, double timeScale);

  // Why no password of this connection, at this address, is checked now; empty when one may be.
  std::string Refusal(Tries& tries, const std::string& address, Clock::time_point now);
  // Counts a wrong password; how long its answer waits.
  Clock::duration Wrong(Tries& tries, const std::string& address, Clock::time_point now);

 private:
  // The times of an address's last wrong passwords, as a ring.
  struct Address {
    std::array<Clock::time_point, kTriesPerAddressSecond> recent{};
    std::size_t next = 0;
    int count = 0;
    bool logged = false;
  };

  Clock::duration Scaled(std::chrono::duration<double> span) const;
  bool Throttled(const Address& entry, Clock::time_point now) const;
  // Quiet for a whole second: a throttle of it is over.
  bool Quiet(const Address& entry, Clock::time_point now) const;
  void Sweep(Clock::time_point now);

  server::LogSink log_;
  double timeScale_;
  std::unordered_map<std::string, Address> addresses_;
  std::size_t sweepAt_;
};

}  // namespace ww::realtime
