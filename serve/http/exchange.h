// What HTTP's rules make of a request and its route's reply, apart from the
// bytes on the wire: the host it must name (host_check.h), which request may
// have a body and how long, the route the metrics count it under, the
// answer a cache that holds it already gets (304), and the headers every
// reply carries.
//
//   - HTTP/1.1 without a Host, with two or with one that is no host: 400;
//     a host a loopback server does not answer for: 421;
//   - a Transfer-Encoding: 400 (a body is read by its length alone, and
//     one that is not read could hide a second request);
//   - a body on a route that takes none: 400; a text (POST /api/text)
//     or a drawing (POST /api/handwriting) without a Content-Length: 411;
//     one that is no number: 400; past kMaxTextBytes (a drawing's,
//     handwriting::kMaxDrawingBytes): 413;
//   - If-None-Match naming the reply's entity tag: 304, no body;
//   - a 503 says when to ask again (Retry-After);
//   - a reply the route lets be asked in ranges (the font) answers one
//     range of bytes with 206, one outside the body with 416, and several,
//     or one that is no range, with the whole body (200); If-Range that
//     names another tag, the whole body too.
// A refusal is the connection's last reply.
#ifndef SERVE_HTTP_EXCHANGE_H_
#define SERVE_HTTP_EXCHANGE_H_

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "serve/http/host_check.h"
#include "serve/http/request.h"
#include "serve/metrics.h"
#include "serve/routes.h"

namespace serve {

// What to do with a request once its header is read.
struct Admission {
  Route route = Route::kOther;
  std::optional<Reply> refusal;  // the reply, then the connection closes
  std::size_t body_bytes = 0;    // the body to read before the answer
};

// The reply to a request, and what the transport must know of it.
struct Response {
  Reply reply;
  Route route = Route::kOther;
  bool last = false;  // the connection closes after it
};

// A Range field's `value` weighed against a body of `size` bytes: the
// whole body (no range, one that is not understood, or several), one part
// of it, or none (416).
struct ByteRange {
  enum class Kind { kWhole, kPart, kUnsatisfiable };
  Kind kind = Kind::kWhole;
  std::size_t first = 0, last = 0;  // kPart: the bytes first to last
};
ByteRange ParseRange(std::string_view value, std::size_t size);

// Refusals made before a request has a route: the transport's, worded here.
Reply HeaderTooLarge();
Reply NotUnderstood();

class HttpExchange {
 public:
  HttpExchange(Routes& routes, HostRule hosts)
      : routes_(routes), hosts_(std::move(hosts)) {}

  // Weighs a request's header (its body not read yet).
  Admission Admit(const Request& head) const;
  // The reply to an admitted request, its body read when it has one to
  // read. Safe on many threads.
  Response Respond(const Request& request);

 private:
  Admission Weigh(const Request& head) const;
  static void AnswerRange(const Request& request, Reply* reply);
  std::optional<Reply> CheckHostOf(const Request& head) const;

  Routes& routes_;
  const HostRule hosts_;
};

}  // namespace serve

#endif  // SERVE_HTTP_EXCHANGE_H_
