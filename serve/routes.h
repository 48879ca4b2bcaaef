// What the server answers, whatever carries the request: a handler per
// route, each small and flat, the look-up functions doing the work.
//
//   GET /                 the page, and its /page.css and /page.js
//   GET /api/lookup?...   the look-up API (api.h)
//   GET /api/kanji?c=...  the kanji API (api.h)
//   anything else         404; a method but GET or HEAD, 405
#ifndef SERVE_ROUTES_H_
#define SERVE_ROUTES_H_

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "query/deinflect.h"
#include "serve/file_set_cache.h"
#include "serve/kanjidic_cache.h"

namespace serve {

// The answer to a request, before it is put in HTTP's words.
struct Reply {
  int status = 200;
  const char* content_type = "application/json; charset=utf-8";
  std::string body;
  bool no_cache = false;  // the page's own files: asked for again each time
  bool allow = false;     // a 405, which says what is allowed
};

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
  Routes(FileSetCache& files, KanjidicCache& kanjidic, std::FILE* log)
      : files_(files), kanjidic_(kanjidic), log_(log) {}

  // The reply to `method` on `target`. HEAD gets GET's reply, whose body
  // the transport leaves out. Safe on many threads.
  Reply Answer(std::string_view method, std::string_view target);

 private:
  Reply AnswerRequest(std::string_view method, std::string_view target);
  Reply Lookup(const Target& target);
  Reply Kanji(const Target& target);

  FileSetCache& files_;
  KanjidicCache& kanjidic_;
  std::FILE* const log_;
  const lookix::Deinflector deinflector_;
};

// A reply of `status` with {"error": message}.
Reply ErrorReply(int status, std::string_view message);

}  // namespace serve

#endif  // SERVE_ROUTES_H_
