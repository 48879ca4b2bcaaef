// Threads, as the programs run them: a few, each started once, placed on a
// core of its own where that pays, and always joined.
#ifndef BASE_THREADS_H_
#define BASE_THREADS_H_

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <functional>

#include "base/status.h"

namespace base {

inline constexpr int kMaxScanThreads = 16;

// The number of threads a program scans a dictionary on: INDEX_THREADS, a
// number from 1 up, or when it is unset or empty the number of cores, at
// most 16. Anything else is an error, worded with the program's `prefix`.
Status ScanThreads(const char* prefix, int* threads);

// Runs f(i, together) for i in 0 to n - 1, one thread each, the first on
// this one; `together` tells whether they run at once. A thread that
// cannot be started leaves its share to this one, which runs them one
// after the other. Returns the number of threads that ran shares. No thread
// begins before all are started: a thread that has begun maps memory and takes
// page faults, and each of these holds up the next start. Thread i begins on
// the i-th core after this one.
std::size_t RunOnThreads(
    std::size_t n, const std::function<void(std::size_t i, bool together)>& f);

// Waits until `flag` is true. A thread put to sleep is woken on its
// waker's core as often as not, and then shares it for milliseconds: it
// spins first, for longer than the other threads take to start.
void AwaitTrue(const std::atomic<bool>& flag);

// A task run on a thread of its own while the caller goes on, joined by
// Join() or at the latest by the destructor. When no thread can be started
// the task runs in Join().
class SideTask {
 public:
  explicit SideTask(std::function<void()> task);
  ~SideTask();
  SideTask(const SideTask&) = delete;
  SideTask& operator=(const SideTask&) = delete;
  void Join();

 private:
  static void* Run(void* self);
  std::function<void()> task_;
  pthread_t thread_{};
  bool running_ = false;
};

}  // namespace base

#endif  // BASE_THREADS_H_
