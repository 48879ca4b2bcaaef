#include "serve/transport/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

namespace serve {
namespace {

using Lane = WorkerPool::Lane;

// Heavy work that holds every thread of its lane does not hold light work:
// a look-up is answered while texts are at work.
TEST(WorkerPoolTest, LightWorkRunsWhileHeavyWorkHoldsItsThreads) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> heavy_started{0};
  {
    WorkerPool pool(1, 2);
    for (int i = 0; i < 4; ++i)
      pool.Run(Lane::kHeavy, [&] {
        ++heavy_started;
        released.wait();
      });
    std::promise<void> light;
    pool.Run(Lane::kLight, [&] { light.set_value(); });
    light.get_future().wait();  // never returns if light waits for heavy
    EXPECT_LE(heavy_started.load(), 2);  // two threads of heavy work
    release.set_value();
  }
  // The pool gone, every task queued has run.
  EXPECT_EQ(heavy_started.load(), 4);
}

// A lane runs its work in the order it came, and a pool that goes first
// runs what it holds.
TEST(WorkerPoolTest, InOrderAndAllOfItBeforeItGoes) {
  std::vector<int> order;
  std::mutex mutex;
  {
    WorkerPool pool(1, 1);
    for (int i = 0; i < 100; ++i)
      for (const Lane lane : {Lane::kLight, Lane::kHeavy})
        pool.Run(lane, [&, i, lane] {
          if (lane != Lane::kLight) return;
          std::lock_guard<std::mutex> lock(mutex);
          order.push_back(i);
        });
  }
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

}  // namespace
}  // namespace serve
