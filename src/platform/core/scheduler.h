// Runs the sequences of one App: resumes each when its wait is over, and stops them by owner.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/sequence.h"

namespace ww::core {

class Scheduler {
 public:
  Scheduler(const Clock& clock, const Log& log) : clock_(clock), log_(log) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs the sequence at once up to its first wait; owner is whoever may stop it.
  void Start(Sequence sequence, const void* owner);
  // Stops every sequence of the owner; one that is running now ends at its next wait.
  void StopAll(const void* owner);
  // Frees the owner's sequences now; only between passes, when none of them can be running.
  void DropAll(const void* owner);
  bool HasSequences(const void* owner) const;
  std::size_t Count() const;

  // The frame's main pass, then the end-of-frame pass.
  void RunFramePass() { RunPass(false); }
  void RunEndOfFramePass() { RunPass(true); }

  const Clock& clock() const { return clock_; }
  const Log& log() const { return log_; }

  // Used by Sequence when one sequence awaits another.
  void Adopt(Sequence::Handle child, Sequence::Handle parent);

 private:
  struct Entry {
    Sequence::Handle handle;
    bool stopped = false;
  };

  void RunPass(bool endOfFrame);
  bool IsDue(const Sequence::promise_type& promise, bool endOfFrame) const;
  void Resume(Entry& entry);
  void Sweep();

  const Clock& clock_;
  const Log& log_;
  std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace ww::core
