// A connection of either protocol, and what all of a server's connections
// share: the registry of those open and of those waiting for a request (the
// connection cap takes the one idle longest), the deadline that closes a
// connection, the lingering close that lets a last reply arrive.
//
// A connection's handlers run on the thread of its event loop; another
// thread may only ask it to close (Evict), which it does on its own loop.
#ifndef SERVE_TRANSPORT_CONNECTION_H_
#define SERVE_TRANSPORT_CONNECTION_H_

#include <atomic>
#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

#include "serve/access_log.h"
#include "serve/metrics.h"
#include "serve/transport/asio.h"
#include "serve/transport/limits.h"
#include "serve/transport/worker_pool.h"

namespace serve {

class Connection;
class DictService;
class HttpExchange;

// The connections open, and those waiting for a request, longest waiting
// first, HTTP and DICT alike. Safe on many threads.
class Connections {
 public:
  using Slot = std::list<std::weak_ptr<Connection>>::iterator;

  void set_max(std::size_t max) { max_ = max; }
  std::size_t max() const { return max_; }
  std::size_t open() const { return open_.load(std::memory_order_relaxed); }

  // A new connection: whether it may stay. At the limit, the connection
  // idle longest is closed to make room; with none idle it may not.
  bool Admit();
  void Opened() { open_.fetch_add(1, std::memory_order_relaxed); }
  void Closed() { open_.fetch_sub(1, std::memory_order_relaxed); }
  // Closes the connection idle longest, if any; false when none is.
  // `spare_begun`: not if its next request has begun to arrive by then.
  bool EvictOldest(bool spare_begun = false);
  // Closes every connection that waits for a request, as a stop does:
  // those whose next request has begun to arrive are spared.
  void EvictIdle() {
    while (EvictOldest(true)) {
    }
  }
  // A connection begins and ends waiting for a request.
  Slot Idle(std::weak_ptr<Connection> connection);
  void Busy(Slot slot);

 private:
  std::mutex mutex_;
  std::list<std::weak_ptr<Connection>> idle_;
  std::atomic<std::size_t> open_{0};
  std::size_t max_ = 0;
};

// What every connection of one server reads: set up before the first
// connection, then read-only but for the registry and `stopping`.
struct Shared {
  Shared(const ServerLimits& l, Metrics& m, AccessLog* log, HttpExchange& http)
      : limits(l), metrics(m), access_log(log), http(http) {}
  const ServerLimits limits;
  Metrics& metrics;
  AccessLog* const access_log;  // null when requests are not logged
  HttpExchange& http;
  DictService* dict = nullptr;    // set when DICT is served
  WorkerPool* workers = nullptr;  // where requests are answered
  Connections connections;
  // Set once a stop begins: every answer then is its connection's last.
  std::atomic<bool> stopping{false};
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, Shared& shared);
  virtual ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  tcp::socket::executor_type executor() { return socket_.get_executor(); }
  // Begins the session, on its own loop.
  virtual void Start() = 0;
  // Closes it, on its own loop; with `spare_begun`, only if it still
  // waits for a request then and none has begun to arrive.
  void Evict(bool spare_begun);

 protected:
  // Closes it `after` from now unless the deadline is set again first; a
  // limit that closes it is counted.
  void SetDeadline(std::chrono::milliseconds after,
                   std::optional<Limit> limit = std::nullopt);
  void Close();
  // It waits for a request, and may be closed to make room; or it is busy.
  void Idle();
  void Busy();
  // Says no more, and drops what the client still sends for a little
  // while before it closes: a close with unread bytes would reset the
  // connection, and the client could lose the last reply. Holds no buffer
  // while it waits.
  void Linger();

  tcp::socket socket_;
  net::steady_timer deadline_;
  Shared& shared_;

 private:
  void Drain();

  std::size_t lingered_ = 0;
  bool idle_ = false;
  Connections::Slot slot_;
};

}  // namespace serve

#endif  // SERVE_TRANSPORT_CONNECTION_H_
