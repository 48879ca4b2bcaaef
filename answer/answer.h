// The one answer to a query: what a look-up means is decided here, once,
// and the command line, the JSON API, the page and DICT only show it.
//
// A query and its options go in: the dictionaries searched, the order and
// the page of entries (start, limit), kanji contained, how romaji,
// inflections and sentences are read, KANJIDIC for the query's kanji, and a
// budget of work. Out come:
//   - how the query was read (its kind, its text, its kana as romaji);
//   - each search, as query/query.h makes them, with the count of all the
//     lines it found and the entries of the page asked for, ranked
//     (query/rank.h) unless the dictionary's order is asked, each entry
//     parsed once (answer/entry.h);
//   - the words of a sentence, when the query was read as one, in a member
//     of their own, and where among the searches they stand;
//   - the kanji of the query, when KANJIDIC is given;
//   - the parts of the set that could not be read;
//   - for a query that finds nothing, the nearest words the dictionaries
//     hold (query/suggest.h), when a suggester is given;
//   - the fault, if any, with its kind (base/status.h): a query that is
//     none (invalid), files changed under the look-up (outdated), damaged
//     as they stand, missing, the memory or the budget spent. Each front
//     end maps the kind to its own words and numbers; none asks the files
//     again.
//
// A limit per dictionary (DICT's "*") is one answer per kind of
// dictionary; exact look-ups (DICT's DEFINE and MATCH) keep the lines whose
// match is close enough (AnswerOptions::loosest), and every entry carries
// its ranking key for merging answers.
#ifndef ANSWER_ANSWER_H_
#define ANSWER_ANSWER_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "answer/entry.h"
#include "base/status.h"
#include "kanjidic/kanjidic.h"
#include "query/deinflect.h"
#include "query/query.h"
#include "query/rank.h"
#include "query/suggest.h"
#include "reader/dictionary_set.h"

namespace lookix {

// How much of each entry an answer gives.
enum class Detail {
  // The page's lines alone (SearchAnswer::page), in the answer's order:
  // for a front end that shows a line as it stands, or where it lies, of
  // many lines (a pipe), where an entry each would cost more than the
  // look-up.
  kLines,
  // An entry each (SearchAnswer::entries): where it lies, its bytes, what
  // the ranking learnt of it, and the line parsed.
  kSenses,
};

// The work a look-up may do; 0 is no bound. When a bound is passed the
// answer ends with a fault of kind kTooMuchWork, and nothing else.
struct WorkBudget {
  std::size_t lines = 0;  // lines found, all searches together
  std::size_t bytes = 0;  // bytes of the lines given as entries (kSenses)
};

struct AnswerOptions {
  // The look-up (query/query.h): the dictionaries searched (KindBit), kanji
  // contained, romaji, inflections, sentences.
  std::uint32_t kinds = kAllKinds;
  bool contains = false;
  Romaji romaji = Romaji::kNever;
  Extra deinflect = Extra::kNever;
  Extra split = Extra::kNever;
  const Deinflector* deinflector = nullptr;
  // What reads a sentence (reading/text_reader.h); the dictionary's longest
  // match without one.
  const TextCutter* texts = nullptr;
  // The entries: ranked or in the dictionary's order, the page of each
  // search ([start, start + limit) of its lines), and how much of each.
  bool ranked = true;
  std::size_t start = 0;
  std::size_t limit = std::numeric_limits<std::size_t>::max();
  Detail detail = Detail::kSenses;
  // Only the lines whose match is this or closer (kWithin: all), counted
  // in the totals as the only lines found.
  LineMatch loosest = LineMatch::kWithin;
  // KANJIDIC, for the kanji of the query; none without it.
  const Kanjidic* kanjidic = nullptr;
  std::size_t most_kanji = 32;
  WorkBudget budget;
  // The words near a query that finds nothing: none without it; at most
  // `most_suggestions`, within `most_edits`.
  SuggesterOnce* suggestions = nullptr;
  std::size_t most_suggestions = kSuggestions;
  int most_edits = kMostEdits;
};

// Copies the options of the look-up itself, the fields QueryOptions and
// AnswerOptions share, from one to the other.
template <typename From, typename To>
void CopyLookUpOptions(const From& from, To* to) {
  to->kinds = from.kinds;
  to->contains = from.contains;
  to->romaji = from.romaji;
  to->deinflect = from.deinflect;
  to->split = from.split;
  to->deinflector = from.deinflector;
  to->texts = from.texts;
}

struct SearchAnswer {
  // The search as the look-up made it: its kind, key, the query's words,
  // why nothing can be found, how an inflection was read. Its lines are
  // all those found, the first start + limit in the answer's order.
  Search search;
  // The word of the sentence this search looks up, as it stands there
  // (食べました); empty for a search of the query itself.
  std::string word;
  std::size_t total = 0;       // the lines found
  std::size_t start = 0;       // where the page begins among them
  std::size_t count = 0;       // the lines of the page
  std::vector<Entry> entries;  // those of the page, with Detail::kSenses
  // The lines of the page, in the answer's order.
  std::span<const LineRef> page() const {
    if (count == 0) return {};
    return std::span<const LineRef>(search.lines).subspan(start, count);
  }
};

// A kanji of the query, and what KANJIDIC says of it.
struct KanjiAnswer {
  std::string character;  // UTF-8
  bool found = false;     // KANJIDIC has it
  KanjiDetails details;
};

struct Answer {
  Query query;  // how it was read
  std::vector<SearchAnswer> searches;
  // The sentence's words, when the query was read as one: the text split
  // (the query, or its kana for romaji), the words in order, and how many
  // searches stand before them (those of the words follow).
  std::string sentence;
  std::vector<TextWord> words;
  std::size_t words_at = 0;
  // Why the words are the dictionary's longest matches, not read by MeCab
  // (its dictionary is missing); empty when they were read, or not asked.
  std::string longest_match_why;
  // The reader of texts (MeCab) failed on the text: the fault is its, and
  // nothing of the files'.
  bool text_unread = false;
  std::vector<KanjiAnswer> kanji;
  std::vector<MissingPart> missing;
  std::vector<Suggestion> suggestions;  // best first
  base::Status fault = base::Status::Ok();
  bool found() const;  // a search found a line
};

// The answer to `typed` (UTF-8 as typed) through `set`. The entries' views
// are valid while `set` is open.
Answer AnswerQuery(std::string_view typed, const AnswerOptions& options,
                   DictionarySet& set);

// The kanji of `text` (UTF-8) in order, each once, at most `most`, with
// what `kanjidic` says of each; `every` keeps each character as often as it
// stands. Fails (invalid) on text that is not UTF-8, and as KANJIDIC's
// reads fail.
base::Status AnswerKanji(std::string_view text, const Kanjidic& kanjidic,
                         std::size_t most, bool every,
                         std::vector<KanjiAnswer>* kanji);

// The fault of a look-up as its kind tells it once the files are asked:
// a fault met while the files changed is theirs being outdated, whatever
// it looked like. A bad query is not asked about.
base::Status FaultOf(base::Status fault, const DictionarySet& set);

}  // namespace lookix

#endif  // ANSWER_ANSWER_H_
