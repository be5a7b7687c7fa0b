// A few threads for the work that may block (reading the content folder, and later the database
// and file writes), so that the event loops never wait for a disk. It is bounded: a task that
// finds every worker busy and the queue full is refused at once, and the request is answered 503.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ww::content {

class WorkerPool {
 public:
  WorkerPool(std::size_t workers, std::size_t queueLimit);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // False when it cannot be taken now: as many tasks as workers run and the queue is full.
  bool TrySubmit(std::function<void()> task);
  // Waits for the tasks that run; those still queued are dropped. Later submissions are refused.
  void Stop();

 private:
  void Work();

  const std::size_t capacity_;  // tasks running or queued
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::size_t taken_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace ww::content
