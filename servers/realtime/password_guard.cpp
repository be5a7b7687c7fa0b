// The counts, delays and throttles of wrong passwords.
#include "servers/realtime/password_guard.h"

#include <algorithm>
#include <utility>

namespace ww::realtime {

namespace {

// Addresses are forgotten once quiet, looked for when there are this many, or twice as many as
// the last look left.
constexpr std::size_t kFirstSweep = 1024;

}  // namespace

PasswordGuard::PasswordGuard(server::LogSink log, double timeScale)
    : log_(std::move(log)), timeScale_(timeScale), sweepAt_(kFirstSweep) {}

PasswordGuard::Clock::duration PasswordGuard::Scaled(std::chrono::duration<double> span) const {
  // At a time scale of 10 the one-second window lasts 100 ms; the scale must be positive.
  return std::chrono::duration_cast<Clock::duration>(span / timeScale_);
}

// An empty answer lets the password be tried. Once a lockout has run out, the connection's count
// restarts at zero, but the address throttle can still refuse.
std::string PasswordGuard::Refusal(Tries& tries, const std::string& address, Clock::time_point now) {
  if (tries.wrong >= kTriesPerConnection) {
    if (now < tries.lockedUntil) return "too many wrong passwords: try again later";
    tries = {};
  }
  auto it = addresses_.find(address);
  if (it == addresses_.end() || !Throttled(it->second, now)) return {};
  // Logged once per burst: Wrong resets the entry, and this flag with it, only after a quiet
  // second.
  if (!std::exchange(it->second.logged, true))
    log_("wrong passwords from " + address + " come faster than " + std::to_string(kTriesPerAddressSecond) +
         " a second: its passwords are refused until they slow down");
  return "too many wrong passwords from this address: try again later";
}

PasswordGuard::Clock::duration PasswordGuard::Wrong(Tries& tries, const std::string& address,
                                                    Clock::time_point now) {
  // Equality rather than at least, so further wrong tries neither extend the lockout nor log
  // again.
  if (++tries.wrong == kTriesPerConnection) {
    tries.lockedUntil = now + Scaled(kLockout);
    log_("a connection from " + address + " gave " + std::to_string(kTriesPerConnection) +
         " wrong passwords: its passwords are refused for " + std::to_string(kLockout.count()) + " s");
  }
  // Must precede taking the reference below, since a sweep could erase that very entry.
  if (addresses_.size() >= sweepAt_) Sweep(now);
  Address& entry = addresses_[address];
  if (Quiet(entry, now)) entry = {};
  entry.recent[entry.next] = now;
  entry.next = (entry.next + 1) % entry.recent.size();
  entry.count = std::min(entry.count + 1, kTriesPerAddressSecond);
  Clock::duration delay = Scaled(kFirstDelay);
  // The second wrong try waits twice the first delay and the third four times, until the cap;
  // stopping there keeps the doubling from overflowing.
  for (int i = 1; i < tries.wrong && delay < Scaled(kLongestDelay); ++i) delay *= 2;
  return std::min(delay, Scaled(kLongestDelay));
}

// The oldest of the last ten is within the second.
bool PasswordGuard::Throttled(const Address& entry, Clock::time_point now) const {
  // In a full ring, next points at the oldest try. Ten tries from 0.0 to 0.9 s throttle the
  // address until 1.0 s.
  return entry.count == kTriesPerAddressSecond &&
         now - entry.recent[entry.next] < Scaled(std::chrono::seconds(1));
}

bool PasswordGuard::Quiet(const Address& entry, Clock::time_point now) const {
  if (entry.count == 0) return true;
  // Adding the size first keeps the unsigned index from wrapping when next is 0.
  const auto newest = entry.recent[(entry.next + entry.recent.size() - 1) % entry.recent.size()];
  return now - newest >= Scaled(std::chrono::seconds(1));
}

void PasswordGuard::Sweep(Clock::time_point now) {
  std::erase_if(addresses_, [&](const auto& entry) { return Quiet(entry.second, now); });
  // With 3000 addresses left, the next sweep waits for 6000.
  sweepAt_ = std::max(kFirstSweep, 2 * addresses_.size());
}

}  // namespace ww::realtime
