// Resumes due sequences in the order they were started, and frees the ones that ended or stopped.
#include "platform/core/scheduler.h"

#include <algorithm>

namespace ww::core {
namespace {
// Sums of frame times carry rounding; a wait of exactly N frames must still end on frame N.
constexpr double kTimeSlack = 1e-9;
}  // namespace

Scheduler::~Scheduler() {
  for (auto& entry : entries_) entry->handle.destroy();
}

void Scheduler::Start(Sequence sequence, const void* owner) {
  Sequence::Handle handle = sequence.Release();
  if (!handle) return;
  handle.promise().scheduler = this;
  handle.promise().owner = owner;
  entries_.push_back(std::make_unique<Entry>(Entry{handle}));
  Resume(*entries_.back());
}

void Scheduler::Adopt(Sequence::Handle child, Sequence::Handle parent) {
  child.promise().scheduler = this;
  child.promise().owner = parent.promise().owner;
  child.promise().parent = parent;
  entries_.push_back(std::make_unique<Entry>(Entry{child}));
  child.resume();
}

void Scheduler::StopAll(const void* owner) {
  for (auto& entry : entries_) {
    if (entry->handle.promise().owner == owner) entry->stopped = true;
  }
}

void Scheduler::DropAll(const void* owner) {
  StopAll(owner);
  Sweep();
}

bool Scheduler::HasSequences(const void* owner) const {
  return std::any_of(entries_.begin(), entries_.end(), [owner](const auto& entry) {
    return !entry->stopped && !entry->handle.promise().done && entry->handle.promise().owner == owner;
  });
}

std::size_t Scheduler::Count() const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& entry) {
    return !entry->stopped && !entry->handle.promise().done;
  }));
}

void Scheduler::RunPass(bool endOfFrame) {
  // Sequences started during the pass have run already; they wait for the next pass.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry& entry = *entries_[i];
    const auto& promise = entry.handle.promise();
    if (!entry.stopped && !promise.done && IsDue(promise, endOfFrame)) Resume(entry);
  }
  Sweep();
}

bool Scheduler::IsDue(const Sequence::promise_type& promise, bool endOfFrame) const {
  const Wait& wait = promise.wait;
  if (wait.kind == Wait::Kind::EndOfFrame) return endOfFrame;
  if (endOfFrame) return false;
  switch (wait.kind) {
    case Wait::Kind::GameTime:
      return clock_.time + kTimeSlack >= wait.until;
    case Wait::Kind::RealTime:
      return clock_.unscaledTime + kTimeSlack >= wait.until;
    case Wait::Kind::NextFrame:
      return clock_.frameCount > wait.frame;
    case Wait::Kind::Until:
      return wait.predicate();
    default:
      return false;  // a child wakes its parent itself when it ends
  }
}

void Scheduler::Resume(Entry& entry) {
  entry.handle.promise().wait = Wait{};
  entry.handle.resume();
  const auto& promise = entry.handle.promise();
  if (!promise.done || !promise.parent) return;
  // The awaiting sequence goes on in the same frame, as if the child had been inlined. Find it
  // first: resuming it may start sequences and so grow the list being searched.
  const auto parent = std::find_if(entries_.begin(), entries_.end(), [&](const auto& candidate) {
    return candidate->handle == promise.parent;
  });
  if (parent == entries_.end()) return;
  Entry& awaiting = **parent;
  if (!awaiting.stopped) Resume(awaiting);
}

void Scheduler::Sweep() {
  std::erase_if(entries_, [](const auto& entry) {
    const bool finished = entry->stopped || entry->handle.promise().done;
    if (finished) entry->handle.destroy();
    return finished;
  });
}

}  // namespace ww::core
