// Spelling suggestions: for a query that finds nothing, the nearest words
// the dictionaries hold, so that a typo ("watr", "resturant") gets the word
// meant instead of silence.
//
// The words are those of the set's dictionaries of words and of computing
// terms (a names dictionary's glosses are romanised names, and its kana
// names, which a typo of a word should not turn into):
//   - English: every gloss word the English index keys (3 letters or more,
//     no stop word), lower-cased, from the glosses' text;
//   - kana: every headword written in kana alone, and every reading,
//     katakana compared as hiragana.
// Each word counts the lines that hold it, and of those the common ones.
//
// Nearness is the edit distance: one letter (or kana) put in, taken out,
// changed, or two side by side swapped, counts one edit. A word is offered
// within at most `most_edits` edits, and never more than a short word can
// bear: a word of up to 4 letters, or of up to 3 kana (a kana is about two
// letters), within 1; a longer word within 2. The word asked itself is
// never offered.
//
// The suggestions are ranked: fewer edits first; then kana that differ
// from the query only in their marks (ねこ for ねご, はん for ばん, つ for
// っ: the commonest slip of kana typed); then the word of more common
// lines; then the word of more lines; then in the order of their letters
// (kana: of their EUC-JP bytes).
//
// Why an index of our own rather than a spelling library: a library's
// suggestions come from its own list of words, most of which no line of the
// dictionary holds, and it knows no kana; fed the dictionary's words, it
// would rank them by its rules, not by how much the dictionary uses them.
// The dictionary's words fit in a few megabytes, and a scan of those of
// about the query's length answers in milliseconds.
#ifndef QUERY_SUGGEST_H_
#define QUERY_SUGGEST_H_

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "query/query.h"
#include "reader/dictionary_set.h"

namespace lookix {

// The most edits a suggestion is ever away from the word asked.
inline constexpr int kMostEdits = 2;
// How many suggestions a query gets unless asked for another number.
inline constexpr std::size_t kSuggestions = 5;

struct Suggestion {
  std::string text;          // UTF-8: an English word, a kana word, or a phrase
  int edits = 0;             // from the word (or phrase) asked
  std::uint32_t lines = 0;   // the lines that hold it
  std::uint32_t common = 0;  // of those, the common ones
  bool operator==(const Suggestion&) const = default;
};

// The words of a set's dictionaries, read once; then safe to ask on many
// threads, and independent of the set (it keeps copies of the words).
class Suggester {
 public:
  Suggester() = default;

  // Reads the words of every part of `set` of words or computing terms
  // that can be read (the set tells the others missing). Fails as reading
  // the dictionary fails.
  base::Status Build(DictionarySet& set);

  // The nearest English words to `word` (ASCII letters, of any case).
  std::vector<Suggestion> English(std::string_view word, int most_edits,
                                  std::size_t most) const;
  // The nearest kana words to `euc` (EUC-JP kana; katakana as hiragana).
  // Each is shown in hiragana where a line writes it so, else as the first
  // line that holds it writes it.
  std::vector<Suggestion> Kana(std::string_view euc, int most_edits,
                               std::size_t most) const;

  // For a query as read (ReadQuery) and looked up with `romaji`: Latin
  // letters as English unless they were romaji alone, each word no line
  // holds changed to its nearest (a query of one word gets the nearest
  // words, one of several a phrase), and, when it reads as romaji and was
  // looked up so, its kana's nearest too, all ranked together; kana as
  // kana. A query of kanji, or one every word of which is held, gets none.
  std::vector<Suggestion> ForQuery(const Query& query,
                                   Romaji romaji = Romaji::kAlso,
                                   int most_edits = kMostEdits,
                                   std::size_t most = kSuggestions) const;

  // The words read, and the bytes they take.
  std::size_t english_words() const { return english_.words.size(); }
  std::size_t kana_words() const { return kana_.words.size(); }
  std::size_t bytes() const;

 private:
  // One table of words, their characters as 16-bit units (a letter, or a
  // kana's two EUC-JP bytes), ordered by length.
  struct Word {
    std::uint32_t at;     // of its units in `units`
    std::uint32_t shown;  // of its spelling in `spellings` (kana)
    std::uint16_t size;   // in units
    std::uint16_t shown_size;
    std::uint32_t lines;
    std::uint32_t common;
  };
  struct Table {
    std::vector<std::uint16_t> units;
    std::string spellings;
    std::vector<Word> words;
    // first[n]: the first word of n units; first.back() == words.size().
    std::vector<std::uint32_t> first;
  };
  std::vector<Suggestion> Nearest(const Table& table,
                                  std::span<const std::uint16_t> query,
                                  int most_edits, std::size_t most,
                                  bool kana) const;
  // Whether the English table holds `word` (lower case).
  bool Holds(std::string_view word) const;

  Table english_;
  Table kana_;
};

// A set's suggester, built the first time a query needs one, and kept:
// what a server keeps with its open files. Safe on many threads once the
// set's parts are open (DictionarySet::OpenAll).
class SuggesterOnce {
 public:
  // The suggester of `set`, which must be the same set at every call; null
  // when it could not be built, with the fault in *status (kept: the set's
  // files are no longer the ones opened).
  const Suggester* Get(DictionarySet& set, base::Status* status);

 private:
  std::once_flag once_;
  base::Status status_ = base::Status::Ok();
  Suggester suggester_;
};

// The edit distance of `a` and `b` (a swap of two side by side counting
// one), or `bound` + 1 when it is more than `bound`.
// Words of more than kLongestSpelling units are never near.
inline constexpr std::size_t kLongestSpelling = 48;
int EditDistance(std::span<const std::uint16_t> a,
                 std::span<const std::uint16_t> b, int bound);

}  // namespace lookix

#endif  // QUERY_SUGGEST_H_
