// What the server allows a client: the timeouts, the connection cap, the
// hosts a request may name.
#ifndef SERVE_TRANSPORT_LIMITS_H_
#define SERVE_TRANSPORT_LIMITS_H_

#include <chrono>
#include <cstddef>

#include "serve/http/host_check.h"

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

}  // namespace serve

#endif  // SERVE_TRANSPORT_LIMITS_H_
