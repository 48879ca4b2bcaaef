// A query as a person types it, in UTF-8, turned into the searches of the
// index files: the one layer under the command line and the server, so that
// both give the same answers.
#ifndef LOOKIX_QUERY_H_
#define LOOKIX_QUERY_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "lookix/index_set.h"
#include "lookix/lookup.h"

namespace lookix {

enum class SearchKind { kEnglish, kKanji, kKana };

// "english", "kanji" or "kana".
const char* SearchKindName(SearchKind kind);

struct Search {
  SearchKind as;
  std::string key;  // UTF-8: the word, the kanji text or the kana
  LookupResult result;
};

enum class Romaji {
  kNever,  // ASCII is English
  kAlso,   // ASCII is English, and kana too when all of it reads as romaji
  kOnly,   // ASCII is romaji
};

struct QueryOptions {
  bool contains = false;  // kanji: headwords that hold the query anywhere
  Romaji romaji = Romaji::kNever;
};

// A query that begins with an ASCII byte is English (or romaji), any other
// Japanese. Fails on a query that is not UTF-8 or that EUC-JP cannot hold,
// and on files that cannot be read or changed while they were read.
base::Status LookUpQuery(std::string_view query, const QueryOptions& options,
                         IndexSet& files, std::vector<Search>* searches);

}  // namespace lookix

#endif  // LOOKIX_QUERY_H_
