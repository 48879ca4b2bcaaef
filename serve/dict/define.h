// What DICT's DEFINE gives for a word: the definitions of the word itself,
// from the one answer (answer/answer.h), database by database.
//
// In a dictionary of the set, the word itself is: the lines whose headword
// or reading is the word (katakana and hiragana alike, as the look-ups
// fold them), an English word's lines where it is a whole gloss (its
// markers aside), romaji's kana, and when no line is the query itself, the
// dictionary forms of an inflected word, and the words of a sentence, each
// said first how it was read ("食べました: polite, past of 食べる"). In
// KANJIDIC, the kanji of the word.
//
// Only when no dictionary has the word itself is the ranked search asked
// instead, and the answer says so (`nearest`). At most kMostDefinitions
// in all: when the databases have more, each gets an equal share of them,
// and one that needs less leaves the rest to the others (Shares).
#ifndef SERVE_DICT_DEFINE_H_
#define SERVE_DICT_DEFINE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "kanjidic/kanjidic.h"
#include "query/deinflect.h"
#include "query/split.h"
#include "reader/dictionary_set.h"

namespace serve {

// One database of DICT: a dictionary of the set, or KANJIDIC.
struct DictDatabase {
  const char* name;
  const char* description;
  bool kanji = false;
  lookix::DictionaryKind kind = lookix::DictionaryKind::kWords;
};

inline constexpr std::size_t kMostDefinitions = 100;

struct Definition {
  const DictDatabase* database;
  std::string word;  // UTF-8: the headword, or the kanji
  std::string text;  // its lines, each ended by a line feed
};

struct Definitions {
  std::vector<Definition> found;  // in the order of the databases asked
  bool nearest = false;  // none is the word itself: the ranked search's
  base::Status fault = base::Status::Ok();  // with its kind
};

// The definitions of `word` (UTF-8) in the `chosen` databases, in their
// order; only those of the first with one when `first_only`. `kanjidic`
// may be null when no database chosen is KANJIDIC's; `texts` reads a
// sentence (null: the dictionary's longest match).
Definitions DefineWord(std::string_view word,
                       const std::vector<const DictDatabase*>& chosen,
                       bool first_only, lookix::DictionarySet& set,
                       const lookix::Kanjidic* kanjidic,
                       const lookix::Deinflector& deinflector,
                       const lookix::TextCutter* texts);

// How many of `wanted[i]` each of them is given when they may have `most`
// in all: each an equal share, those that want less first, what they leave
// going to the rest (the last ones take the remainder of a division).
std::vector<std::size_t> Shares(const std::vector<std::size_t>& wanted,
                                std::size_t most);

}  // namespace serve

#endif  // SERVE_DICT_DEFINE_H_
