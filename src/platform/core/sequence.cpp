// Awaiters of sequences: each records its wait in the awaiting sequence's promise.
#include "platform/core/sequence.h"

#include <exception>
#include <string>

#include "platform/core/scheduler.h"

namespace ww::core {

// Catches whatever escapes the sequence's body, so the exception never reaches the scheduler's
// resume call. The coroutine still goes on to its final suspend, and a parent awaiting it
// continues as after a normal end.
void Sequence::promise_type::unhandled_exception() {
  done = true;
  std::string what = "unknown error";
  try {
    // Rethrown only to learn its type; anything not derived from std::exception is logged as
    // "unknown error".
    throw;
  } catch (const std::exception& error) {
    what = error.what();
  } catch (...) {
  }
  if (scheduler) scheduler->log().Line("sequence failed: " + what);
}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Sequence::~Sequence() {
  if (handle_) handle_.destroy();
}

bool Sequence::await_suspend(Handle awaiting) {
  Handle child = Release();
  awaiting.promise().scheduler->Adopt(child, awaiting);
  // Adopt has already run the child to its first wait. If it ended there, false lets the awaiting
  // sequence go on at once, since Adopt itself wakes no parent.
  if (child.promise().done) return false;
  awaiting.promise().wait = Wait{.kind = Wait::Kind::Child, .child = child};
  return true;
}

void WaitAwaiter::await_suspend(Sequence::Handle awaiting) {
  const Scheduler& scheduler = *awaiting.promise().scheduler;
  const Clock& clock = scheduler.clock();
  Wait wait = std::move(wait_);
  // Turns a duration into a deadline: Seconds(0.5) awaited at time 10 waits until 10.5.
  switch (wait.kind) {
    case Wait::Kind::GameTime:
      wait.until += clock.time;
      break;
    case Wait::Kind::RealTime:
      wait.until += clock.unscaledTime;
      break;
    default:
      wait.frame = clock.frameCount;
      break;
  }
  awaiting.promise().wait = std::move(wait);
}

WaitAwaiter Seconds(double seconds) {
  return WaitAwaiter(Wait{.kind = Wait::Kind::GameTime, .until = seconds});
}

WaitAwaiter RealSeconds(double seconds) {
  return WaitAwaiter(Wait{.kind = Wait::Kind::RealTime, .until = seconds});
}

WaitAwaiter NextFrame() { return WaitAwaiter(Wait{.kind = Wait::Kind::NextFrame}); }

WaitAwaiter EndOfFrame() { return WaitAwaiter(Wait{.kind = Wait::Kind::EndOfFrame}); }

void Until::await_suspend(Sequence::Handle awaiting) {
  // The predicate is moved out, so each wait needs an Until of its own.
  awaiting.promise().wait = Wait{.kind = Wait::Kind::Until, .predicate = std::move(predicate_)};
}

}  // namespace ww::core
