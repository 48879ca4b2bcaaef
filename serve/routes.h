// What the server answers, whatever carries the request: a handler per
// route, each small and flat, the look-up functions doing the work.
//
//   GET /                 the page, and its /page.css, /page.js and /pad.js
//   GET /favicon.ico      the page's icon (SVG)
//   GET /api/lookup?...   the look-up API (api/api.h)
//   GET /api/kanji?c=...  the kanji API (api/api.h)
//   POST /api/text        a text cut into its words, with their readings
//   POST /api/handwriting a drawing's likeliest kanji (api/handwriting.h)
//   GET /font/stroke-order.ttf  the stroke-order font, where it is installed
//   GET /healthz          200 while the files are open and whole, else 503
//   GET /metrics          what the server counts (metrics.h)
//   anything else         404; a method but GET or HEAD (POST for a text
//                         or a drawing), 405
//
// Caching: an answer of the API names the files it came from in its
// entity tag, and may be kept for a few seconds; the page's files, asked
// for by names that carry their version, for a year.
#ifndef SERVE_ROUTES_H_
#define SERVE_ROUTES_H_

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "handwriting/recognizer.h"
#include "query/deinflect.h"
#include "query/split.h"
#include "serve/api/api.h"
#include "serve/file_set_cache.h"
#include "serve/kanjidic_cache.h"
#include "serve/metrics.h"

namespace serve {

// The answer to a request, before it is put in HTTP's words.
struct Reply {
  int status = 200;
  const char* content_type = "application/json; charset=utf-8";
  std::string body;
  // The body instead, when it is bytes kept for many replies.
  std::shared_ptr<const std::string> shared_body;
  std::string etag;  // the answer's entity tag, if any
  const char* cache_control = "no-store";
  const char* allow = nullptr;  // a 405's methods allowed
  // More header fields, by name (kept by the program) and value.
  std::vector<std::pair<std::string_view, std::string>> fields;
  // Whether a client may ask for a range of the body (the font), and the
  // part of the body sent: [from, from + length).
  bool ranges = false;
  std::size_t from = 0;
  std::size_t length = static_cast<std::size_t>(-1);
};

// The route a request for `path` (decoded) is counted under: the route
// table's.
Route RouteOf(std::string_view path);

// Whether an If-None-Match header's `value` names `etag` (or is "*").
bool NoneMatchHolds(std::string_view value, std::string_view etag);

// The path of a request target and its query parameters, %-escapes and
// '+' decoded. Duplicate names are kept in order; the first counts. False
// for a target with a '%' that is not an escape.
struct Target {
  std::string path;
  std::vector<std::pair<std::string, std::string>> params;
  // The first value of `name`, or null.
  const std::string* Param(std::string_view name) const;
};
bool ParseTarget(std::string_view target, Target* t);

class Routes {
 public:
  // Faults met while answering (a file that changed under a look-up) go to
  // `log`.
  // The page's kanji are drawn in the font `stroke_font` names, when it is
  // there.
  // Texts are read by `texts`, which must outlive the routes.
  Routes(FileSetCache& files, KanjidicCache& kanjidic, std::FILE* log,
         Metrics& metrics, std::string stroke_font,
         const lookix::TextCutter& texts);

  // How many connections are open, for /metrics: the server's to tell.
  void set_open_connections(std::function<std::size_t()> open) {
    open_connections_ = std::move(open);
  }

  // The reply to `method` on `target`. HEAD gets GET's reply, whose body
  // the transport leaves out. Safe on many threads.
  Reply Answer(std::string_view method, std::string_view target);
  // The reply to POST /api/text with `body`.
  Reply Text(std::string_view body);
  // Drawings are recognized by `recognizer` (the server's, which outlives
  // this), or told there is no model while there is none.
  void set_handwriting(const handwriting::Recognizer* recognizer) {
    handwriting_ = recognizer;
  }
  // The reply to POST `target` (/api/handwriting) with `body`.
  Reply Handwriting(std::string_view target, std::string_view body);

 private:
  Reply AnswerRequest(std::string_view method, std::string_view target);
  Reply Page(const Target& target);
  Reply PageCss(const Target& target);
  Reply PageJs(const Target& target);
  Reply PadJs(const Target& target);
  Reply Icon(const Target& target);
  Reply MetricsText(const Target& target);
  Reply Health(const Target&) { return Health(); }
  Reply StrokeFont(const Target&) { return StrokeFont(); }
  // The route table: a path, the route it is counted under, its handler.
  struct Entry {
    std::string_view path;
    Route route;
    Reply (Routes::*handler)(const Target&);
  };
  static const Entry kTable[];
  friend Route RouteOf(std::string_view path);
  Reply Lookup(const Target& target);
  // What a look-up of `set` that failed does to the files, by the fault's
  // kind: opened again when a build replaced them, a damage logged once
  // per set; nothing for a fault of the request's own.
  void Failed(const std::shared_ptr<FileSet>& set, const ApiAnswer& answer);
  // Tells the server's log, once a set, which parts of `set` could not be
  // read and why (their files' paths and what the system said): the client
  // hears the part alone (MissingPartWords).
  void TellMissing(FileSet& set);
  Reply Kanji(const Target& target);
  Reply Health();
  // The stroke-order font, read once.
  Reply StrokeFont();
  // One of the page's files: named with its version, kept for a year.
  Reply Asset(const Target& target, std::string_view bytes,
              const std::string& version, const char* type) const;

  FileSetCache& files_;
  KanjidicCache& kanjidic_;
  std::FILE* const log_;
  Metrics& metrics_;
  const lookix::Deinflector deinflector_;
  const lookix::TextCutter& texts_;
  std::function<std::size_t()> open_connections_;
  const handwriting::Recognizer* handwriting_ = nullptr;
  // The page's files' versions, and the page that names them so.
  std::string css_version_, js_version_, pad_version_, index_html_;
  // The font, read once it is asked for and there.
  const std::string stroke_font_path_;
  std::mutex stroke_font_mutex_;
  std::shared_ptr<const std::string> stroke_font_;
};

// A reply of `status` with {"error": message}.
Reply ErrorReply(int status, std::string_view message);

}  // namespace serve

#endif  // SERVE_ROUTES_H_
