// The look-up API of LOOKIX serve, over HTTP and JSON:
//
//   GET /api/lookup?q=QUERY[&contains=1][&limit=N][&order=rank|dictionary]
//                   [&start=K]
//   {"query": "...", "searches": [{"as": "english"|"kanji"|"kana"|
//     "deinflected"|"word", "key": "...", "total": N, "start": K,
//     "results": [{"offset": N, "headword": "...", "reading": "...",
//     "glosses": ["...", ...], "common": true|false}, ...],
//     "words": [...] and "left_out": [{"word": "...", "why": "..."}]
//       (English: the query's words, and those no index holds),
//     "via": ["causative", "passive", ...] (deinflected: how the query
//       inflects the key, the step nearest it first),
//     "not_indexed": "..." (when nothing can be found, and why)}, ...,
//    {"as": "split", "key": "...", "words": [{"text": "...", "key": "...",
//     "via": [...]}, ...]}, ...]}
//
// A query in Latin letters is an English search and, when all of it reads
// as romaji, a kana search too; any other query is one search. A Japanese
// query (or romaji that is no English word) is followed by one
// search per dictionary form it may inflect. A Japanese query of several
// words that none of those finds is split into its words: a "split" search
// lists them, a "word" (or "deinflected") search follows for each word found.
// The results of each are ranked (lookix/rank.h) unless order=dictionary asks
// for the dictionary's own order; `start` is where in that order they begin,
// and `total` the count of all the lines found. `offset` is the line's byte
// offset in the dictionary, as `LOOKIX --offsets` prints it. The keys of
// each object come in alphabetical order.
#ifndef SERVE_API_H_
#define SERVE_API_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "kanjidic/kanjidic.h"
#include "query/deinflect.h"
#include "query/query.h"
#include "reader/dictionary_set.h"

namespace serve {

inline constexpr std::size_t kMaxQueryBytes = 256;
inline constexpr int kDefaultLimit = 100;
inline constexpr int kMaxLimit = 1000;

struct ApiAnswer {
  int status = 200;   // 400 for a bad request, 503 when a file failed
  std::string body;   // JSON, {"error": "..."} unless 200
  std::string fault;  // on a 503, what went wrong, for the server's log
};

// The parameters of a look-up as the request gives them, decoded; an
// absent one is null.
struct LookupParams {
  const std::string* query = nullptr;
  const std::string* contains = nullptr;
  const std::string* limit = nullptr;
  const std::string* order = nullptr;
  const std::string* start = nullptr;
  const std::string* dict = nullptr;
};

ApiAnswer AnswerLookup(const LookupParams& params,
                       const lookix::Deinflector& deinflector,
                       lookix::DictionarySet& files);

//   GET /api/kanji?c=CHARS
//   {"kanji": [{"literal": "本", "strokes": 5, "grade": 1, "frequency": 10,
//     "jlpt": 4, "radical": 2, "on": [...], "kun": [...], "nanori": [...],
//     "meanings": [...]}, ...]}
//
// A record for each character of CHARS (at most kMaxKanji) that KANJIDIC
// has, in their order, each once; the fields a line lacks left out. None
// found: 404; CHARS empty, too long or not UTF-8: 400; no KANJIDIC: 503.
inline constexpr std::size_t kMaxKanji = 32;
ApiAnswer AnswerKanji(const std::string* chars,
                      const lookix::Kanjidic* kanjidic,
                      const std::string& kanjidic_fault);

// POST /api/text, the text in the body (UTF-8, at most kMaxTextCharacters
// characters): the text cut into its words, as a reader of it needs them:
// {"words": [{"key": "食べる", "reading": "たべました", "text": "食べました",
// "via": ["polite", "past"]}, {"text": "、"}, ...]}, every character of the
// text in one piece, in order. A word the dictionary has has its key, and
// its reading when its text holds a kanji (the reading of the text as it
// stands, an inflection's ending its own); any other piece has its text
// alone. 400 for a text that is empty, not UTF-8 or too long.
inline constexpr std::size_t kMaxTextCharacters = 2000;
inline constexpr std::size_t kMaxTextBytes = 8192;
ApiAnswer AnswerText(std::string_view text,
                     const lookix::Deinflector& deinflector,
                     lookix::DictionarySet& files);

// The look-up the API makes of a query, and DICT's definitions too: romaji
// as kana as well, the dictionary forms of an inflected word, and the words
// of a sentence that nothing finds.
lookix::QueryOptions LookupOptions(std::uint32_t kinds, bool contains,
                                   const lookix::Deinflector& deinflector);

// {"error": MESSAGE}.
std::string ErrorJson(std::string_view message);

inline constexpr char kRebuilding[] = "the index files are being rebuilt";
inline constexpr char kMissing[] =
    "the index files are missing: install the edict and edict-indexes "
    "packages, or build them with GLOSIX and KANTIX";
inline constexpr char kDamaged[] =
    "the index files are damaged: build them again with GLOSIX and KANTIX";

}  // namespace serve

#endif  // SERVE_API_H_
