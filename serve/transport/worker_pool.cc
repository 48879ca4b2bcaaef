#include "serve/transport/worker_pool.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <utility>

namespace serve {

namespace {

// How much less the heavy lane's threads are given of the processor than
// the others, in steps of nice(1).
constexpr int kHeavyNice = 10;

}  // namespace

WorkerPool::WorkerPool(int light, int heavy) {
  for (int i = 0; i < std::max(light, 1); ++i)
    threads_.emplace_back([this] { Work(light_); });
  for (int i = 0; i < std::max(heavy, 1); ++i)
    threads_.emplace_back([this] {
      // On Linux a thread has a priority of its own; a failure leaves it
      // as it was, which costs the light work only some speed.
      ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)),
                    kHeavyNice);
      Work(heavy_);
    });
}

WorkerPool::~WorkerPool() {
  for (Queue* q : {&light_, &heavy_}) {
    {
      std::lock_guard<std::mutex> lock(q->mutex);
      q->stopping = true;
    }
    q->ready.notify_all();
  }
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::Run(Lane lane, std::function<void()> work) {
  Queue& q = lane == Lane::kLight ? light_ : heavy_;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.work.push_back(std::move(work));
  }
  q.ready.notify_one();
}

void WorkerPool::Work(Queue& q) {
  std::unique_lock<std::mutex> lock(q.mutex);
  for (;;) {
    q.ready.wait(lock, [&] { return !q.work.empty() || q.stopping; });
    if (q.work.empty()) return;  // stopping, and nothing left
    std::function<void()> work = std::move(q.work.front());
    q.work.pop_front();
    lock.unlock();
    // Work that finds no memory is dropped alone: its connection, which
    // the work held, closes as it goes.
    try {
      work();
    } catch (const std::bad_alloc&) {
    }
    work = nullptr;
    lock.lock();
  }
}

}  // namespace serve
