// The look-up API of LOOKIX serve, over HTTP and JSON: the one answer
// (answer/answer.h) written out.
//
//   GET /api/lookup?q=QUERY[&contains=1][&limit=N][&order=rank|dictionary]
//                   [&start=K][&dict=words,names,computing]
//   {"query": "...", "missing": [{"part": "...", "why": "..."}] (the parts
//     of the set that could not be read, and what to do: MissingPartWords;
//     where their files lie and what the system said is the server's log's,
//     not the client's), "searches": [{"as": "english"|
//     "kanji"|"kana"|"deinflected"|"word"|"headword", "key": "...",
//     "total": N, "start": K,
//     "results": [{"offset": N, "part": "..." (in a set), "dictionary":
//       "words"|"names"|"computing", "headword": "...", "reading": "...",
//       "common": true|false,
//       "senses": [{"labels": [{"code": "n", "words": "noun"}, ...],
//                   "glosses": [{"labels": [...], "text": "..."}, ...]}],
//       "glosses": ["(n) cat", ...], "labels": {"n": "noun", ...}}, ...],
//     "words": [...] and "left_out": [{"word": "...", "why": "..."}]
//       (English: the query's words, and those no index holds),
//     "via": ["causative", "passive", ...] (deinflected: how the query
//       inflects the key, the step nearest it first),
//     "not_indexed": "..." (when nothing can be found, and why),
//     "rest": true (the lines that only begin with a query that is a common
//       word itself, after the dictionary forms it inflects)}, ...,
//    {"as": "split", "key": "...", "words": [{"text": "...", "key": "...",
//     "via": [...]}, ...]}, ...]}
//
// An entry's senses are its line parsed once, by the server: a sense's
// labels, then its glosses, each with the labels of its own (a code and
// its words). "glosses" (the fields between slashes, labels in them) and
// "labels" (every code of the line, once) are the answer as it stood
// before senses, kept for one version for callers that read them.
//
// A query in Latin letters is an English search and, when all of it reads
// as romaji, a kana search too; any other query is one search. A Japanese
// query (or romaji that is no English word) is followed by one
// search per dictionary form it may inflect. A Japanese query of several
// words that none of those finds is split into its words: a "split" object
// lists them, a "word" (or "deinflected") search follows for each word
// found. The results of each are ranked (query/rank.h) unless
// order=dictionary asks for the dictionary's own order; `start` is where in
// that order they begin, and `total` the count of all the lines found.
// `offset` is the line's byte offset in the dictionary, as `LOOKIX
// --offsets` prints it. The keys of each object come in alphabetical order.
#ifndef SERVE_API_API_H_
#define SERVE_API_API_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "answer/answer.h"
#include "base/status.h"
#include "kanjidic/kanjidic.h"
#include "query/deinflect.h"
#include "query/query.h"
#include "query/suggest.h"
#include "reader/dictionary_set.h"
#include "reader/file_choice.h"

namespace serve {

inline constexpr std::size_t kMaxQueryBytes = 256;
inline constexpr int kDefaultLimit = 100;
inline constexpr int kMaxLimit = 1000;

struct ApiAnswer {
  int status = 200;  // 400 for a bad request, 5xx when the files failed
  std::string body;  // JSON, {"error": "..."} unless 200
  // What went wrong, by its kind, for the server to act on and log.
  base::Status fault = base::Status::Ok();
};

// The answer to a look-up that failed, by the fault's kind: a bad query
// 400 with its message; files outdated (or gone under it) 503, "being
// rebuilt"; the memory or the work a request may do spent, 503 with what to
// do; anything else is the files' damage, 500.
ApiAnswer FaultAnswer(const base::Status& fault);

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

// A query that finds nothing has "suggestions": the nearest words the
// dictionaries hold (query/suggest.h), best first, when `suggestions` is
// given and has any: ["water", ...].
ApiAnswer AnswerLookup(const LookupParams& params,
                       const lookix::Deinflector& deinflector,
                       lookix::DictionarySet& set,
                       lookix::SuggesterOnce* suggestions = nullptr);

//   GET /api/kanji?c=CHARS
//   {"kanji": [{"literal": "本", "strokes": 5, "grade": 1, "frequency": 10,
//     "jlpt": 4, "radical": 2, "on": [...], "kun": [...], "nanori": [...],
//     "meanings": [...], "grade_words": "jōyō, taught in grade 1",
//     "frequency_words": "...", "jlpt_words": "...", "radical_words":
//     "⽊ (75)"}, ...]} (the words of each number as LOOKIX kanji says them,
//     kanjidic/kanjidic.h)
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
// The work one look-up of the server may do: some times the lines the
// commonest English word finds ("a": 80,000 in the whole set), and the
// bytes of the entries of a page of them.
inline constexpr lookix::WorkBudget kServerBudget = {200000, 4 << 20};
// The words are read by `texts` (reading/text_reader.h); where they are the
// dictionary's longest matches for want of MeCab's dictionary,
// "longest_match" says so and why. 500 when MeCab fails on the text.
ApiAnswer AnswerText(std::string_view text, const lookix::TextCutter& texts,
                     lookix::DictionarySet& set);

// The look-up the API makes of a query, and DICT's definitions too: romaji
// as kana as well, the dictionary forms of an inflected word, and the words
// of a sentence that nothing finds.
lookix::QueryOptions LookupOptions(std::uint32_t kinds, bool contains,
                                   const lookix::Deinflector& deinflector);

// {"error": MESSAGE}.
std::string ErrorJson(std::string_view message);

// What a client hears of a part of the set that could not be read: its
// name and what to do, never its files' paths.
std::string MissingPartWords(std::string_view part);

inline constexpr char kRebuilding[] = "the index files are being rebuilt";
inline constexpr const char* kMissing = lookix::kNoIndexText;
inline constexpr char kShortOfMemory[] =
    "the server is short of memory: try again later";
inline constexpr char kTooMuchWork[] =
    "the query finds more than a look-up may read: ask for fewer "
    "dictionaries, or a longer query";
inline constexpr char kDamaged[] =
    "the index files are damaged: build them again with GLOSIX and KANTIX";

}  // namespace serve

#endif  // SERVE_API_API_H_
