// A query as a person types it, in UTF-8, turned into the searches of the
// index files: the one layer under the command line and the server, so that
// both give the same answers.
//
// Widths are folded first (lookix/width.h). A query in Latin letters is
// English: the lines that hold every one of its words that the index can
// hold, with case, accents and punctuation aside. It is read as romaji too
// when asked, and looked up as kana with long vowels matched loosely. Any
// other query is Japanese: kanji or kana.
//
// Latin letters that are no English word of the dictionary, only a
// transliteration in its glosses ("Nihon-shoki" for nihon), and whose kana
// is a headword or a reading, are looked up as that kana first: nihon,
// 日本 [にほん].
//
// The English index leaves out words of one or two letters and its stop
// words, and the Japanese index headwords that begin with a Latin letter or
// a digit: those are found by reading the dictionary (reader/scan.h), and
// a query in Latin letters that finds nothing else finds such a headword
// when it spells one (OL, ＯＬ).
//
// A Japanese query may be an inflected word, and so may romaji that is no
// English word: the searches of the query as typed are
// followed, when asked, by one search per dictionary form it comes from
// (lookix/deinflect.h), the shortest chains first, then common words.
// Where the query is no common word of the dictionary of words itself
// (見た, 行った, いった), its dictionary forms come first (見る); where it
// is one (きた, 北), its search keeps the common words it is, the
// dictionary forms follow (来る), and then, in a search of its own marked
// `rest`, the lines that only begin with it. A query
// of several words may be split into them (lookix/split.h): a search that lists
// the words, then one search per word.
#ifndef QUERY_QUERY_H_
#define QUERY_QUERY_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "query/deinflect.h"
#include "query/split.h"
#include "reader/dictionary_set.h"
#include "reader/index_set.h"
#include "reader/lookup.h"
#include "text/english_query.h"

namespace lookix {

enum class SearchKind {
  kEnglish,
  kKanji,
  kKana,
  kDeinflected,  // the lines of a dictionary form of the query
  kSplit,        // the words of the query; no lines
  kWord,         // the lines of one word of the query
  kHeadword,     // headwords that begin with a Latin letter or a digit
};

// "english", "kanji", "kana", "deinflected", "split", "word" or
// "headword".
const char* SearchKindName(SearchKind kind);

struct Search {
  SearchKind as;
  std::string key;             // UTF-8: the words, the kanji text or the kana
  std::vector<LineRef> lines;  // the lines found, in the set's order
  // Why nothing can be found, when the query cannot have been indexed.
  std::string not_indexed;
  // English: the words of the query, and those that no index holds.
  std::vector<std::string> words;
  std::vector<LeftOut> left_out;
  // Japanese: the query in EUC-JP, and how it was matched.
  std::string euc;
  JapaneseMatch match;
  // Deinflected: how the query inflects the key, the inflection nearest
  // the dictionary form first.
  std::vector<std::string> via;
  // Split: the words of the query, and why they are the dictionary's
  // longest matches (TextCutter::LongestMatchWhy) when a reader of texts
  // was asked and could not read them.
  std::vector<TextWord> split;
  std::string longest_match_why;
  // Kanji or kana: the lines that only begin with the query, of a query
  // that is a common word itself and inflects another: they follow its
  // dictionary forms (きた: 北, then 来る, then 北風 and 汚い).
  bool rest = false;
};

enum class Romaji {
  kNever,  // Latin letters are English
  kAlso,   // English, and kana too when all of it reads as romaji
  // English, and kana too when all of it reads as romaji and it is no
  // English word (EnglishWord) or finds nothing as one
  kUnlessEnglish,
  kOnly,  // romaji
};

enum class Extra {
  kNever,
  kAlways,
  kIfNoWord,        // no line is the query itself, headword or reading
  kIfNothingFound,  // no search before found a line
};

struct QueryOptions {
  // The kinds of dictionary searched, a bit each (KindBit): all of them.
  std::uint32_t kinds = kAllKinds;
  bool contains = false;  // kanji: headwords that hold the query anywhere
  Romaji romaji = Romaji::kNever;
  // The dictionary forms of an inflected Japanese query, by `deinflector`
  // (none without one), and the words of a query of several.
  Extra deinflect = Extra::kNever;
  Extra split = Extra::kNever;
  const Deinflector* deinflector = nullptr;
  // What cuts a sentence into its words; the dictionary's longest match
  // (SplitText) without one.
  const TextCutter* texts = nullptr;
};

// The most dictionary forms one query is looked up as.
inline constexpr std::size_t kMostForms = 8;

// A query as typed, read once: its widths folded, its blanks trimmed, its
// kind, and the forms its searches take it in.
struct Query {
  enum class Kind {
    kEmpty,     // blanks alone
    kNotUtf8,   // bytes that are not UTF-8
    kLatin,     // English, and romaji when it reads as romaji
    kJapanese,  // kanji or kana, which `euc` holds
    kNoEucJp,   // a character EUC-JP lacks, `bad`: no line can hold it
  };
  Kind kind = Kind::kEmpty;
  std::string typed;  // as typed
  std::string text;   // UTF-8, its widths folded and its blanks trimmed
  std::string euc;    // Japanese: `text` in EUC-JP
  std::string bad;    // kNoEucJp: the character
  // Latin: whether all of it reads as romaji, and the hiragana it reads
  // as, in UTF-8 and in EUC-JP (empty when EUC-JP lacks one of them: ゔ).
  bool romaji = false;
  std::string kana, kana_euc;
};
Query ReadQuery(std::string_view typed);

// How a deinflected search's key is inflected: "polite, past of 食べる".
std::string HowInflected(const Search& search);

// Fails on a query that is empty, not UTF-8 or that EUC-JP cannot hold,
// and on files that cannot be read or changed while they were read.
base::Status LookUpQuery(const Query& query, const QueryOptions& options,
                         DictionarySet& files, std::vector<Search>* searches);

}  // namespace lookix

#endif  // QUERY_QUERY_H_
