// The bounded worker pool.
#include "servers/content/worker_pool.h"

namespace ww::content {

// Runs tasks on a fixed set of threads, with the queue and counters guarded by one mutex. A task
// counts in taken_ from submission until it has finished: with 4 workers and a queue limit of 16,
// the 21st is refused. Stop joins the threads, so no task may call it.
WorkerPool::WorkerPool(std::size_t workers, std::size_t queueLimit) : capacity_(workers + queueLimit) {
  for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() { Stop(); }

bool WorkerPool::TrySubmit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || taken_ >= capacity_) return false;
    ++taken_;
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
  return true;
}

void WorkerPool::Stop() {
  std::deque<std::function<void()>> dropped;  // destroyed outside the lock
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
    taken_ -= queue_.size();
    dropped.swap(queue_);
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    std::function<void()> task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    task();
    // Destroys the task's captures while the lock is not held.
    task = nullptr;
    lock.lock();
    --taken_;
  }
}

}  // namespace ww::content
