// The look-up API of LOOKIX serve, over HTTP and JSON:
//
//   GET /api/lookup?q=QUERY[&contains=1][&limit=N]
//   {"query": "...", "searches": [{"as": "english"|"kanji"|"kana",
//     "key": "...", "total": N, "results": [{"offset": N, "headword": "...",
//     "reading": "...", "glosses": ["...", ...], "common": true|false}, ...],
//     "not_indexed": "..." (when nothing can be found, and why)}, ...]}
//
// A query of ASCII letters is an English search and, when all of it reads
// as romaji, a kana search too; any other query is one search. `offset` is
// the line's byte offset in the dictionary, as `LOOKIX --offsets` prints it.
#ifndef SERVE_API_H_
#define SERVE_API_H_

#include <string>
#include <string_view>

#include "lookix/index_set.h"

namespace serve {

inline constexpr std::size_t kMaxQueryBytes = 256;
inline constexpr int kDefaultLimit = 100;
inline constexpr int kMaxLimit = 1000;

struct ApiAnswer {
  int status = 200;   // 400 for a bad request, 503 while files change
  std::string body;   // JSON, {"error": "..."} unless 200
  std::string fault;  // on a 503, what went wrong, for the server's log
};

// `query`, `contains` and `limit` as the request gives them, decoded; an
// absent parameter is null.
ApiAnswer AnswerLookup(const std::string* query, const std::string* contains,
                       const std::string* limit, lookix::IndexSet& files);

// {"error": MESSAGE}.
std::string ErrorJson(std::string_view message);

inline constexpr char kRebuilding[] = "the index files are being rebuilt";

}  // namespace serve

#endif  // SERVE_API_H_
