// The DICT session of one connection (RFC 2229): the greeting, then a
// command line at a time, each answered (by serve/dict/dict.h) before the next
// is read. It holds no buffer while it waits. A line begun must end within
// the request timeout; between lines the connection may idle for the idle
// timeout; a line longer than DICT allows is answered 500 and closes; a CR
// inside a line, not before its LF, is answered 500. Each line is answered
// on the workers (worker_pool.h), one at a time: while it is, nothing more
// is read, and what the client sends after it waits in the socket.
#ifndef SERVE_TRANSPORT_DICT_SESSION_H_
#define SERVE_TRANSPORT_DICT_SESSION_H_

#include <cstddef>
#include <memory>

#include "serve/transport/connection.h"

namespace serve {

// The longest command line: 1024 characters, its CRLF included, in at most
// the 6144 octets a client may send them in.
inline constexpr std::size_t kMaxDictLineCharacters = 1024;
inline constexpr std::size_t kMaxDictLineOctets = 6144;

// A session on `socket`, not begun yet (Connection::Start); shared.dict
// must be set.
std::shared_ptr<Connection> MakeDictSession(tcp::socket socket, Shared& shared);

}  // namespace serve

#endif  // SERVE_TRANSPORT_DICT_SESSION_H_
