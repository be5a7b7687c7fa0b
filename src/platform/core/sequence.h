// Sequences: routines of a behaviour that run over several frames, written as C++20 coroutines.
//
//   Sequence Blink() { co_await Seconds(0.5f); lamp.active = false; co_await NextFrame(); … }
//
// A sequence starts running at once when it is started and stops at its first wait; the
// Scheduler resumes it when the wait is over. A sequence may await another one, which then runs
// under the same owner until it ends.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace ww::core {

class Scheduler;

// What a suspended sequence waits for.
struct Wait {
  enum class Kind { None, GameTime, RealTime, NextFrame, EndOfFrame, Until, Child };
  Kind kind = Kind::None;
  double until = 0;
  std::uint64_t frame = 0;
  std::function<bool()> predicate = {};
  std::coroutine_handle<> child = {};
};

class [[nodiscard]] Sequence {
 public:
  struct promise_type {
    Scheduler* scheduler = nullptr;
    const void* owner = nullptr;
    Wait wait;
    bool done = false;
    std::coroutine_handle<> parent;

    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      done = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence();

  // Hands the coroutine over (to the Scheduler, or to an awaiting sequence).
  Handle Release() { return std::exchange(handle_, {}); }

  // Awaiting a sequence runs it as a child under the awaiting sequence's owner.
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Handle awaiting);
  void await_resume() const noexcept {}

 private:
  explicit Sequence(Handle handle) : handle_(handle) {}
  Handle handle_;
};

// Awaiters. Each suspends the sequence and records in its promise what it waits for.
class WaitAwaiter {
 public:
  explicit WaitAwaiter(Wait wait) : wait_(std::move(wait)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle awaiting);
  void await_resume() const noexcept {}

 private:
  Wait wait_;
};

// Game seconds, scaled by the time scale: a time scale of 0 holds the sequence.
WaitAwaiter Seconds(double seconds);
// Real seconds, whatever the time scale.
WaitAwaiter RealSeconds(double seconds);
// Resumes in the next frame's sequence pass.
WaitAwaiter NextFrame();
// Resumes after every sequence of this frame has run, before drawing.
WaitAwaiter EndOfFrame();

// Waits until the predicate holds, checked once per frame; does not wait if it holds already.
// Name it before awaiting when the lambda captures anything with a destructor: GCC 12 destroys
// a lambda written inside a co_await expression twice.
//   core::Until done([request] { return request->done; });
//   co_await done;
class Until {
 public:
  explicit Until(std::function<bool()> predicate) : predicate_(std::move(predicate)) {}
  bool await_ready() const { return predicate_(); }
  void await_suspend(Sequence::Handle awaiting);
  void await_resume() const noexcept {}

 private:
  std::function<bool()> predicate_;
};

}  // namespace ww::core
