// The DICT session of one connection (RFC 2229): the greeting, then a
// command line at a time, each answered (by serve/dict.h) before the next
// is read. It holds no buffer while it waits. A line begun must end within
// the request timeout; between lines the connection may idle for the idle
// timeout; a line longer than DICT allows is answered 500 and closes.
#ifndef SERVE_TRANSPORT_DICT_SESSION_H_
#define SERVE_TRANSPORT_DICT_SESSION_H_

#include <memory>

#include "serve/transport/connection.h"

namespace serve {

// A session on `socket`, not begun yet (Connection::Start); shared.dict
// must be set.
std::shared_ptr<Connection> MakeDictSession(tcp::socket socket, Shared& shared);

}  // namespace serve

#endif  // SERVE_TRANSPORT_DICT_SESSION_H_
