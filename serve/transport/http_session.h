// The HTTP session of one connection: it waits for a request, reads its line
// and headers (and a body where the exchange asks for one), has the
// exchange (serve/http/exchange.h) answer it, sends the reply, and waits
// again or closes. What a request means is the exchange's; the session
// holds only the protocol's bytes and timing:
//   - a request line and headers of more than 8 KiB: 431, then close;
//   - a request that is not whole `request_timeout` after its first byte,
//     or after the connection opened: closed;
//   - a connection idle between requests for `idle_timeout`: closed;
//   - `Expect: 100-continue` on a text of HTTP/1.1: 100 before its body.
#ifndef SERVE_TRANSPORT_HTTP_SESSION_H_
#define SERVE_TRANSPORT_HTTP_SESSION_H_

#include <memory>

#include "serve/transport/connection.h"

namespace serve {

// A session on `socket`, not begun yet (Connection::Start).
std::shared_ptr<Connection> MakeHttpSession(tcp::socket socket, Shared& shared);

}  // namespace serve

#endif  // SERVE_TRANSPORT_HTTP_SESSION_H_
