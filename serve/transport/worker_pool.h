// The threads that do a request's work (look-ups, texts, DICT commands), so
// that the event loops only move bytes and a slow answer delays no other
// connection. Two lanes, each with threads of its own: light work (a
// look-up, a kanji) and heavy work (a text, a DICT command, which may read
// many words at once). Heavy work never holds a thread light work needs,
// and its threads run at a lower priority, so that the processor goes to
// the loops and the light work first. Work in a lane runs in the order it
// came.
//
// A connection has at most one request at work at a time, so the queues
// hold at most one task per open connection.
#ifndef SERVE_TRANSPORT_WORKER_POOL_H_
#define SERVE_TRANSPORT_WORKER_POOL_H_

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace serve {

class WorkerPool {
 public:
  enum class Lane { kLight, kHeavy };

  // `light` threads for light work and `heavy` for heavy work, at least
  // one each.
  WorkerPool(int light, int heavy);
  // Runs the work already queued, then joins the threads.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `work`, to run on a thread of `lane`; work that runs out of
  // memory (std::bad_alloc) is dropped. Safe on many threads.
  void Run(Lane lane, std::function<void()> work);

 private:
  struct Queue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> work;
    bool stopping = false;
  };
  static void Work(Queue& queue);

  Queue light_, heavy_;
  std::vector<std::thread> threads_;
};

}  // namespace serve

#endif  // SERVE_TRANSPORT_WORKER_POOL_H_
