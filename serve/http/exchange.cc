/*
 * Turns a request into a reply in two calls. Admit looks at the header alone and gives either a
 * refusal or the number of body bytes to read; Respond then takes the request, lets the route
 * answer, and reworks that answer step by step: not modified, a range, an unread body, the
 * standing fields. The object carries nothing from one call to the other, so both work out the
 * route from the target again and share the same tests for a text and a drawing, which keeps their
 * judgements alike.
 */
#include "serve/http/exchange.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "base/number.h"
#include "handwriting/drawing.h"
#include "serve/api/api.h"

namespace serve {

namespace {

// Field names and the range unit compare without regard to case. The sizes are compared first
// because std::equal is given no end for `b` and would read past a shorter one.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The cast matters: tolower is undefined for a negative char, which a byte above 127
           // can be.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// What every reply says of how a browser may use it: as what it is said to
// be, never inside another site's frame, naming no page it came from.
constexpr std::pair<std::string_view, std::string_view> kReplyFields[] = {
    {"X-Content-Type-Options", "nosniff"},
    {"Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'"},
    {"X-Frame-Options", "DENY"},
    {"Referrer-Policy", "no-referrer"},
};

// Puts the standing fields ahead of the reply's own. It doesn't look for fields already there, so
// a reply must pass through once: refusals in Admit, answers at the end of Respond.
Reply WithReplyFields(Reply r) {
  r.fields.insert(r.fields.begin(), std::begin(kReplyFields),
                  std::end(kReplyFields));
  return r;
}

// The number `digits` (some digits, no more than a size holds), or false.
bool SizeOf(std::string_view digits, std::size_t* n) {
  // At most fifteen digits keeps the value below 10^15, so the loop can't overflow a 64-bit size.
  // A longer number counts as not understood, and ParseRange then gives the whole body.
  if (digits.empty() || digits.size() > 15) return false;
  *n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    *n = *n * 10 + static_cast<std::size_t>(c - '0');
  }
  return true;
}

Reply NoBodyHere() { return ErrorReply(400, "a request here has no body"); }

Reply TextTooLarge() {
  return ErrorReply(413,
                    "the text is larger than 8 KiB: send at most 2000 "
                    "characters at a time");
}

// The route of a request target, by its decoded path.
Route RouteOfTarget(std::string_view target) {
  Target t;
  // A target that doesn't parse is kOther, hence neither a text nor a drawing, and is given no
  // body to read.
  if (!ParseTarget(target, &t)) return Route::kOther;
  return RouteOf(t.path);
}

bool IsText(const Request& r, Route route) {
  return r.method == "POST" && route == Route::kText;
}

bool IsDrawing(const Request& r, Route route) {
  return r.method == "POST" && route == Route::kHandwriting;
}

Reply DrawingTooLarge() {
  return ErrorReply(413,
                    "the drawing is larger than 64 KiB: send at most 64 "
                    "strokes of 2048 points in all");
}

}  // namespace

ByteRange ParseRange(std::string_view value, std::size_t size) {
  ByteRange whole;
  constexpr std::string_view kUnit = "bytes=";
  if (value.size() < kUnit.size() ||
      !SameName(value.substr(0, kUnit.size()), kUnit))
    return whole;
  std::string_view spec = value.substr(kUnit.size());
  while (!spec.empty() && (spec.front() == ' ' || spec.front() == '\t'))
    spec.remove_prefix(1);
  while (!spec.empty() && (spec.back() == ' ' || spec.back() == '\t'))
    spec.remove_suffix(1);
  const std::size_t dash = spec.find('-');
  // Several ranges are answered as the whole body, as a server may.
  if (dash == std::string_view::npos ||
      spec.find(',') != std::string_view::npos)
    return whole;
  std::size_t first = 0, last = 0;
  const std::string_view a = spec.substr(0, dash), b = spec.substr(dash + 1);
  ByteRange r;
  r.kind = ByteRange::Kind::kPart;
  if (a.empty()) {
    // The last `b` bytes.
    if (!SizeOf(b, &last)) return whole;
    // "bytes=-0" asks for no bytes, and an empty body has none to give; leaving here also keeps
    // `size - 1` below from wrapping round.
    if (last == 0 || size == 0) return {ByteRange::Kind::kUnsatisfiable};
    // Of 1000 bytes, "-200" gives 800 to 999; "-5000" is cut to the size and gives 0 to 999.
    r.first = size - std::min(last, size);
    r.last = size - 1;
    return r;
  }
  if (!SizeOf(a, &first) || (!b.empty() && !SizeOf(b, &last))) return whole;
  // An end before its start, as in "5-2", is no range at all, so it gets the whole body and not a
  // 416.
  if (!b.empty() && last < first) return whole;
  // Past this test `size` is at least 1. Of 1000 bytes, "1000-" is refused here, "500-" gives 500
  // to 999, and "900-2000" is cut to 900 to 999.
  if (first >= size) return {ByteRange::Kind::kUnsatisfiable};
  r.first = first;
  r.last = b.empty() ? size - 1 : std::min(last, size - 1);
  return r;
}

// Gives the first field of that name. A missing field and an empty one both come back empty, so
// callers that must tell them apart ask Count.
std::string_view Request::Field(std::string_view name) const {
  for (const auto& [n, value] : fields) {
    if (SameName(n, name)) return value;
  }
  return {};
}

std::size_t Request::Count(std::string_view name) const {
  return static_cast<std::size_t>(
      std::count_if(fields.begin(), fields.end(),
                    [name](const auto& f) { return SameName(f.first, name); }));
}

// The transport sends this without going through Admit or Respond, so the standing fields are
// added here.
Reply HeaderTooLarge() {
  return WithReplyFields(
      ErrorReply(431, "the request line and headers are larger than 8 KiB"));
}

Reply NotUnderstood() {
  return WithReplyFields(
      ErrorReply(400, "the request is not one this server understands"));
}

// Gives nothing when the request may go on. A missing Host is let through only below HTTP/1.1.
std::optional<Reply> HttpExchange::CheckHostOf(const Request& head) const {
  const std::size_t hosts = head.Count("Host");
  if (hosts == 0) {
    if (head.version < 11) return std::nullopt;
    return ErrorReply(400, "a request of HTTP/1.1 names its host (Host)");
  }
  if (hosts > 1) return ErrorReply(400, "a request names its host once (Host)");
  switch (CheckHost(head.Field("Host"), hosts_)) {
    case HostVerdict::kGood:
      return std::nullopt;
    case HostVerdict::kMalformed:
      return ErrorReply(400, "the request's Host is no host name");
    case HostVerdict::kNotHere:
      break;
  }
  return ErrorReply(421,
                    "this server answers for localhost only; start it "
                    "with --allow-host NAME to answer for NAME");
}

Admission HttpExchange::Admit(const Request& head) const {
  Admission a = Weigh(head);
  if (a.refusal) *a.refusal = WithReplyFields(std::move(*a.refusal));
  return a;
}

Admission HttpExchange::Weigh(const Request& head) const {
  Admission a;
  // Set before the first refusal, so that a refused request still has its route.
  a.route = RouteOfTarget(head.target);
  // What a body would say is never read: a Transfer-Encoding, of a body
  // or of nothing, could hide a second request in it.
  if (head.Count("Transfer-Encoding") > 0) {
    a.refusal = NoBodyHere();
    return a;
  }
  if (std::optional<Reply> bad = CheckHostOf(head)) {
    a.refusal = std::move(bad);
    return a;
  }
  const bool drawing = IsDrawing(head, a.route);
  // Other requests leave with no bytes to read; should one bring a body, Respond turns it away by
  // `body_unread`.
  if (!IsText(head, a.route) && !drawing) return a;
  const std::string_view length = head.Field("Content-Length");
  const std::size_t limit =
      drawing ? handwriting::kMaxDrawingBytes : kMaxTextBytes;
  long n = 0;
  if (head.Count("Content-Length") == 0) {
    a.refusal = ErrorReply(411, drawing ? "a drawing is sent with its length "
                                          "(Content-Length)"
                                        : "a text is sent with its length "
                                          "(Content-Length)");
  } else if (length.empty() ||
             !std::all_of(length.begin(), length.end(),
                          [](char c) { return c >= '0' && c <= '9'; })) {
    // Digits are checked before the number is parsed, so that a failure to parse below can only
    // mean too large: 413, not 400.
    a.refusal = ErrorReply(400, "the request's Content-Length is no number");
  } else if (!base::ParseNumber(length, 0, static_cast<long>(limit), &n)) {
    a.refusal = drawing ? DrawingTooLarge() : TextTooLarge();
  } else {
    a.body_bytes = static_cast<std::size_t>(n);
  }
  return a;
}

// The body isn't cut: `from` and `length` mark the part to send. "bytes=0-99" of 1000 bytes gives
// from 0, length 100 and "bytes 0-99/1000".
void HttpExchange::AnswerRange(const Request& request, Reply* reply) {
  reply->fields.emplace_back("Accept-Ranges", "bytes");
  const std::string_view range = request.Field("Range");
  const std::string_view if_range = request.Field("If-Range");
  // A range of another version of the body would not fit the one asked.
  if (range.empty() || (!if_range.empty() && if_range != reply->etag)) return;
  const std::size_t size = reply->shared_body != nullptr
                               ? reply->shared_body->size()
                               : reply->body.size();
  const ByteRange r = ParseRange(range, size);
  const std::string total = "/" + std::to_string(size);
  if (r.kind == ByteRange::Kind::kUnsatisfiable) {
    Reply none = ErrorReply(416, "the range asked lies outside the file");
    none.fields = std::move(reply->fields);
    none.fields.emplace_back("Content-Range", "bytes *" + total);
    *reply = std::move(none);
  } else if (r.kind == ByteRange::Kind::kPart) {
    reply->status = 206;
    reply->from = r.first;
    reply->length = r.last - r.first + 1;
    reply->fields.emplace_back("Content-Range",
                               "bytes " + std::to_string(r.first) + "-" +
                                   std::to_string(r.last) + total);
  }
}

Response HttpExchange::Respond(const Request& request) {
  Response r;
  r.route = RouteOfTarget(request.target);
  const bool text = IsText(request, r.route) && !request.body_unread;
  const bool drawing = IsDrawing(request, r.route) && !request.body_unread;
  r.reply = text      ? routes_.Text(request.body)
            : drawing ? routes_.Handwriting(request.target, request.body)
                      : routes_.Answer(request.method, request.target);
  Reply& reply = r.reply;
  // A cache that holds this answer already hears so, and no more.
  const std::string_view none_match = request.Field("If-None-Match");
  if (reply.status == 200 && !reply.etag.empty() && !none_match.empty() &&
      NoneMatchHolds(none_match, reply.etag)) {
    reply.status = 304;
    reply.body.clear();
    reply.shared_body.reset();
  }
  // Comes after the 304 step, so a cache that already holds the answer gets no range even if it
  // asked for one.
  if (reply.ranges && reply.status == 200) AnswerRange(request, &reply);
  // A body is read for a text alone: a request that has another, or of a
  // method not served, is the connection's last.
  if (request.body_unread && reply.status != 405) reply = NoBodyHere();
  // Bytes left unread would be taken for the start of the next request, so the connection can't go
  // on.
  r.last = request.body_unread || reply.status == 405;
  // Done after the steps above because they may replace the reply whole, fields included.
  reply = WithReplyFields(std::move(reply));
  // What cannot be answered now (a rebuild, the memory, the work under
  // way) may be asked again in a moment.
  if (reply.status == 503) reply.fields.emplace_back("Retry-After", "1");
  return r;
}

}  // namespace serve
