// The server's listeners and event loops: it accepts HTTP and DICT
// connections (on sockets it opens, or ones a service manager passed),
// hands each to its session on an event loop of its own, and stops on
// SIGINT or SIGTERM. Event-driven, so that no thread waits on an idle or a
// slow connection: every socket waits in an event loop, and a handful of
// threads, about as many as the cores, run the loops.
//
// Past `max_connections`, the connection idle longest is closed to make
// room, or the new one is refused when none is idle.
#ifndef SERVE_TRANSPORT_LISTENER_H_
#define SERVE_TRANSPORT_LISTENER_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "base/status.h"
#include "serve/access_log.h"
#include "serve/dict/dict.h"
#include "serve/metrics.h"
#include "serve/routes.h"
#include "serve/transport/limits.h"

namespace serve {

class Server {
 public:
  // Answers HTTP by `routes`, counts what it serves in `metrics`, and logs
  // each request in `access_log` unless it is null.
  Server(Routes& routes, const ServerLimits& limits, Metrics& metrics,
         AccessLog* access_log = nullptr);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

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
  // Serves DICT (dict/dict.h) too: the same event loops, limits and connection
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

  // Its insides, in listener.cc.
  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The listening sockets a service manager passed (the LISTEN_FDS protocol
// of systemd's socket activation): HTTP's, the one named "http" or else
// the first, and DICT's, named "dict" or else the second; -1 for none.
// Takes them out of the environment, for the processes this one starts.
struct PassedSockets {
  int http = -1;
  int dict = -1;
};
PassedSockets TakePassedSockets();

// The address a listening socket is bound to, as text; empty when unknown.
std::string AddressOf(int fd);

}  // namespace serve

#endif  // SERVE_TRANSPORT_LISTENER_H_
