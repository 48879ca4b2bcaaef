#include "base/threads.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

#include "base/number.h"

namespace base {

namespace {

// Starts body(arg) on a new thread. With `place` k > 0 the thread is
// started on the k-th of the cores it may use after this one (round again
// when there are fewer), and then left free to move: a process that has
// just begun looks idle to the scheduler, which puts new threads beside
// it or beside each other, and each pair then shares a core for a
// millisecond or more. With 0 the scheduler places it.
bool StartThread(pthread_t* thread, void* (*body)(void*), void* arg,
                 int place) {
  pthread_attr_t attr;
  if (::pthread_attr_init(&attr) != 0) return false;
  cpu_set_t allowed;
  bool placed = false;
  if (place > 0 && ::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int here = ::sched_getcpu();
    const int others = CPU_COUNT(&allowed) - 1;
    int skip = others > 0 ? (place - 1) % others : 0;
    for (int c = 1; here >= 0 && c < CPU_SETSIZE && !placed; ++c) {
      const int core = (here + c) % CPU_SETSIZE;
      if (!CPU_ISSET(core, &allowed) || skip-- > 0) continue;
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(core, &one);
      placed = ::pthread_attr_setaffinity_np(&attr, sizeof one, &one) == 0;
    }
  }
  const bool started = ::pthread_create(thread, &attr, body, arg) == 0;
  ::pthread_attr_destroy(&attr);
  if (started && placed)
    ::pthread_setaffinity_np(*thread, sizeof allowed, &allowed);
  return started;
}

// What the threads of RunOnThreads share: they begin once all are started,
// and then know whether every share has a thread of its own.
struct Gate {
  std::atomic<bool> open{false};
  bool together = false;  // written before `open`
};

struct ShareThread {
  const std::function<void(std::size_t, bool)>* f;
  std::size_t i;
  Gate* gate;
  pthread_t thread;
};

void* RunShareThread(void* arg) {
  const ShareThread* t = static_cast<const ShareThread*>(arg);
  AwaitTrue(t->gate->open);
  (*t->f)(t->i, t->gate->together);
  return nullptr;
}

}  // namespace

Status ScanThreads(const char* prefix, int* threads) {
  const char* value = std::getenv("INDEX_THREADS");
  if (value == nullptr || *value == '\0') {
    const unsigned cores = std::thread::hardware_concurrency();
    *threads = std::clamp(static_cast<int>(cores), 1, kMaxScanThreads);
    return Status::Ok();
  }
  long n = 0;
  if (!ParseNumber(value, 1, std::numeric_limits<long>::max(), &n)) {
    return Status::Error(
        Format("%sINDEX_THREADS must be a number from 1 up, not \"%s\"\n",
               prefix, value));
  }
  *threads = static_cast<int>(std::min<long>(n, kMaxScanThreads));
  return Status::Ok();
}

void AwaitTrue(const std::atomic<bool>& flag) {
  for (int spins = 0; !flag.load(std::memory_order_acquire); ++spins) {
    if (spins < (1 << 17)) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    } else {
      flag.wait(false, std::memory_order_acquire);
    }
  }
}

std::size_t RunOnThreads(std::size_t n,
                         const std::function<void(std::size_t, bool)>& f) {
  std::vector<ShareThread> threads(n);
  Gate gate;
  std::size_t started = 1;
  while (started < n) {
    threads[started] = {&f, started, &gate, {}};
    if (!StartThread(&threads[started].thread, RunShareThread,
                     &threads[started], static_cast<int>(started))) {
      break;
    }
    ++started;
  }
  gate.together = started == n;
  gate.open.store(true, std::memory_order_release);
  gate.open.notify_all();
  if (n > 0) f(0, gate.together);
  for (std::size_t i = started; i < n; ++i) f(i, false);
  for (std::size_t i = 1; i < started; ++i)
    ::pthread_join(threads[i].thread, nullptr);
  return n == 0 ? 0 : started;
}

// A side task is left to the scheduler: placed, it would begin on the core
// of a scan thread.
SideTask::SideTask(std::function<void()> task) : task_(std::move(task)) {
  running_ = StartThread(&thread_, Run, this, 0);
}

SideTask::~SideTask() { Join(); }

void SideTask::Join() {
  if (running_) {
    ::pthread_join(thread_, nullptr);
  } else if (task_) {
    task_();
  }
  running_ = false;
  task_ = nullptr;
}

void* SideTask::Run(void* self) {
  static_cast<SideTask*>(self)->task_();
  return nullptr;
}

}  // namespace base
