// The server's HTTP side, and DICT's beside it: event-driven, so that no thread
// waits on an idle or a slow connection. Every socket waits in the event loop;
// a handful of threads, about as many as the cores, run the loop and the
// look-ups.
//
// A request must name its host (host_check.h): HTTP/1.1 without a Host, two
// of them or one that is no host gets 400; a host that a loopback server
// does not answer for, 421. A request with a Transfer-Encoding is refused
// as one with a body is: it would be read as it was not sent.
//
// A client gets a clear answer or a close, never a stalled server:
//   - a request line and headers of more than 8 KiB: 431, then close;
//   - a request that is not whole `request_timeout` after its first byte,
//     or after the connection opened: closed;
//   - a connection idle between requests for `idle_timeout`: closed;
//   - a request with a body: 400, then close; no body is ever read;
//   - past `max_connections`, the connection idle longest is closed to
//     make room, or the new one is refused when none is idle.
#ifndef SERVE_HTTP_SERVER_H_
#define SERVE_HTTP_SERVER_H_

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "base/status.h"
#include "serve/access_log.h"
#include "serve/dict.h"
#include "serve/host_check.h"
#include "serve/metrics.h"
#include "serve/routes.h"

namespace serve {

inline constexpr std::size_t kMaxHeaderBytes = 8192;

struct ServerLimits {
  std::chrono::milliseconds request_timeout{10000};
  std::chrono::milliseconds idle_timeout{30000};
  std::size_t max_connections = 10000;
  int threads = 0;  // 0: as many as the cores, at most 16
  HostRule host;    // the hosts a request may name
  // How long a stop waits for the requests under way.
  std::chrono::milliseconds stop_grace{1000};
};

class HttpServer {
 public:
  // Counts what it serves in `metrics`, and logs each request in
  // `access_log` unless it is null.
  HttpServer(Routes& routes, const ServerLimits& limits, Metrics& metrics,
             AccessLog* access_log = nullptr);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Where to listen: `address`:`port` (0: a free port), or the listening
  // socket `fd` when it is one (passed by a service manager).
  struct ListenOn {
    std::string address;
    int port = 0;
    int fd = -1;
  };
  // Where it listens, once it does.
  struct Bound {
    std::string address;
    int port = 0;
  };
  // Raises the open-file limit as far as the connections need (up to the
  // hard limit, which may lower the connection limit), and listens for
  // HTTP.
  base::Status Listen(const ListenOn& on, Bound* bound);
  // Serves DICT (dict.h) too: the same event loops, limits and connection
  // cap.
  base::Status ListenDict(const ListenOn& on, DictService& dict, Bound* bound);
  // The connection limit in force, once Listen() has set it.
  std::size_t max_connections() const;
  // The connections open now, HTTP and DICT.
  std::size_t open_connections() const;
  // Serves until SIGINT or SIGTERM, then stops accepting, closes the
  // connections that wait for a request, lets the requests under way be
  // answered (for at most `stop_grace`), and returns once every connection
  // is closed and every thread joined. SIGHUP calls `on_hangup`, when
  // given, on the first event loop's thread, and is otherwise ignored.
  void Run(std::function<void()> on_hangup = {});

  // Its insides, in http_server.cc.
  struct State;

 private:
  template <typename Acceptor>
  base::Status Open(Acceptor& a, const ListenOn& on, Bound* bound);
  std::unique_ptr<State> state_;
};

}  // namespace serve

#endif  // SERVE_HTTP_SERVER_H_
