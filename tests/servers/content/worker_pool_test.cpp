// The bounded worker pool: it takes as many tasks as it has workers and queue places and refuses
// the next at once, and stopping waits for running tasks only.
#include "servers/content/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace ww::content {
namespace {

// A task that runs until the test lets it finish.
struct HeldTask {
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::function<void()> Task(std::atomic<int>& done) {
    return [this, &done] {
      started.set_value();
      released.wait();
      ++done;
    };
  }
};

TEST(WorkerPool, TakesWhatItsWorkersAndQueueHoldAndRefusesTheNextAtOnce) {
  std::atomic<int> done = 0;
  HeldTask held;
  WorkerPool pool(1, 1);
  ASSERT_TRUE(pool.TrySubmit(held.Task(done)));
  held.started.get_future().wait();
  std::promise<void> queuedRan;
  ASSERT_TRUE(pool.TrySubmit([&] {
    ++done;
    queuedRan.set_value();
  }));
  EXPECT_FALSE(pool.TrySubmit([&] { ++done; }));
  held.release.set_value();
  queuedRan.get_future().wait();
  EXPECT_EQ(done, 2);

  std::promise<void> later;
  EXPECT_TRUE(pool.TrySubmit([&] { later.set_value(); }));
  later.get_future().wait();
}

TEST(WorkerPool, StopWaitsForTheRunningTaskAndDropsTheQueuedOnes) {
  std::atomic<int> done = 0;
  HeldTask held;
  WorkerPool pool(1, 1 << 20);  // never full here: a refusal means it is stopping
  ASSERT_TRUE(pool.TrySubmit(held.Task(done)));
  held.started.get_future().wait();
  bool queuedRan = false;
  ASSERT_TRUE(pool.TrySubmit([&] { queuedRan = true; }));
  std::thread stopper([&] { pool.Stop(); });
  // Once the pool refuses work, the queued tasks are gone.
  while (pool.TrySubmit([] {})) std::this_thread::yield();
  held.release.set_value();
  stopper.join();
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(queuedRan);
}

}  // namespace
}  // namespace ww::content
