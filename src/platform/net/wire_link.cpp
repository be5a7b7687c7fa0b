// The hand-over from a wire connection's I/O thread, and the wait for the service's answers.
#include "platform/net/wire_link.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace ww::net {

namespace wire = services::wire;

// Two threads meet here: the one that calls the link, and the I/O thread of its connection. Open
// binds each callback to a generation number; OnFrame and OnClosed check it and fill inbox_ and
// state_ under mutex_, and Drain empties the inbox for the caller. The connection pointer,
// generation_, pingSequence_ and unsettled_ are used without the lock, so the public calls that
// touch them belong on one thread.
std::string EndpointUrl(std::string base, std::string_view endpoint) {
  if (base.ends_with("/rooms")) base.resize(base.size() - 5);
  if (!base.ends_with('/')) base += '/';
  return base + std::string(endpoint);
}

// The callbacks hold this, so the connection goes while the mutex and inbox they use still exist.
WireLink::~WireLink() { connection_.reset(); }

void WireLink::Open(const std::string& url) {
  connection_.reset();
  const std::uint64_t generation = ++generation_;
  std::string error;
  const auto address = ParseWebSocketUrl(url, error);
  {
    std::lock_guard lock(mutex_);
    inbox_.clear();
    // Clears opened, closed and pong; pingSequence_ counts on, so an old pong cannot answer a new
    // ping.
    state_ = State{generation};
    if (!address) {
      state_.closed = true;
      inbox_.push_back({generation, Closed{error}});
      return;
    }
  }
  WebSocketCallbacks callbacks;
  callbacks.opened = [this, generation] {
    std::lock_guard lock(mutex_);
    if (state_.generation == generation) state_.opened = true;
    changed_.notify_all();
  };
  callbacks.frame = [this, generation](std::string_view frame) { OnFrame(generation, frame); };
  callbacks.closed = [this, generation](const std::string& reason) { OnClosed(generation, reason); };
  // Made last, once state_ carries the new generation, or an early callback would be turned away
  // as stale.
  connection_ = std::make_unique<WebSocketConnection>(*address, std::move(callbacks), options_);
}

void WireLink::Drop() { connection_.reset(); }

void WireLink::End(const std::string& reason) {
  Drop();
  // The new number makes Drain skip items it has already taken out when `apply` itself calls End.
  const std::uint64_t generation = ++generation_;
  std::lock_guard lock(mutex_);
  inbox_.clear();
  state_ = State{generation, false, true, 0};
  inbox_.push_back({generation, Closed{reason}});
}

bool WireLink::closed() {
  std::lock_guard lock(mutex_);
  return state_.closed;
}

// On the I/O thread: decoding happens here, so that Drain only applies.
void WireLink::OnFrame(std::uint64_t generation, std::string_view frame) {
  auto decoded = wire::DecodeServerFrame(frame);
  std::lock_guard lock(mutex_);
  if (state_.generation != generation || state_.closed) return;
  if (!decoded.ok()) {
    state_.closed = true;
    inbox_.push_back({generation, Closed{"the service sent a malformed frame: " + decoded.error}});
  }
  for (auto& message : decoded.messages) {
    if (const auto* pong = std::get_if<wire::Pong>(&message)) {
      // Pongs stay out of the inbox, so a wait can finish without a Drain.
      state_.pong = std::max(state_.pong, pong->sequence);
    } else {
      inbox_.push_back({generation, std::move(message)});
    }
  }
  changed_.notify_all();
}

void WireLink::OnClosed(std::uint64_t generation, const std::string& reason) {
  std::lock_guard lock(mutex_);
  if (state_.generation != generation || state_.closed) return;
  state_.closed = true;
  inbox_.push_back({generation, Closed{reason}});
  changed_.notify_all();
}

void WireLink::Send(const wire::ClientMessage& message) {
  if (!connection_) return;
  connection_->Send(wire::EncodeFrame(message));
  unsettled_ = true;
}

bool WireLink::WaitForReplies(double timeoutSeconds) {
  if (!connection_) return true;
  // One deadline covers both waits: of 10 seconds, an opening that takes 4 leaves 6 for the pong.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration<double>(std::min(timeoutSeconds, kMaximumWaitSeconds));
  std::unique_lock lock(mutex_);
  if (!changed_.wait_until(lock, deadline, [&] { return state_.opened || state_.closed; })) return false;
  if (state_.closed) return true;
  const std::uint32_t sequence = ++pingSequence_;
  lock.unlock();
  connection_->Send(wire::EncodeFrame(wire::ClientMessage(wire::Ping{sequence})));
  lock.lock();
  // The condition is tested before sleeping, so a pong that came while the lock was free still
  // counts.
  return changed_.wait_until(lock, deadline, [&] { return state_.closed || state_.pong >= sequence; });
}

void WireLink::SettleIfSent() {
  // The flag is cleared even if the wait times out; the next wait here needs another Send.
  if (std::exchange(unsettled_, false)) WaitForReplies(kMaximumWaitSeconds);
}

void WireLink::Drain(const std::function<void(Item& item)>& apply) {
  std::deque<Inbound> arrived;
  {
    std::lock_guard lock(mutex_);
    // Swapped out so that `apply` runs unlocked; it may call Open or End, which take the same
    // mutex.
    arrived.swap(inbox_);
  }
  for (Inbound& inbound : arrived) {
    if (inbound.generation == generation_) apply(inbound.item);
  }
}

}  // namespace ww::net
