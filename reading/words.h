// MeCab's morphemes joined into the words a learner looks up, by fixed
// rules, each a reason a morpheme belongs to the word before it:
//
// - a verb or an adjective takes its auxiliaries (食べ+まし+た), its
//   suffixes (られる, させる), its conjunctive て or で and ば, and after
//   て the helping verbs (いる, しまう, おく, くる: 食べ+て+い+ます), but not
//   the verbs of giving, which are words of their own (ください, くれる,
//   もらう, あげる, いただく, やる); the copula (だ, です) is a word of its
//   own, and takes its auxiliaries in turn (でし+た);
// - a noun that takes する takes it, and what follows it as above
//   (勉強+し+て+い+ます);
// - digits run together into a number, and a number takes its counters
//   (二+十+日, 一+億+二+千+万+人);
// - a prefix before a noun takes the noun (お+茶);
// - a surname takes a given name after it (鈴木+一郎);
// - a noun takes a suffix of place or kind after it (東京+駅, 入学+式,
//   私+たち, 経済+的), not a title (さん) nor a counter;
// - 々 repeats the kanji before it (昔+々).
// Blanks between morphemes end a word. Nothing else joins.
#ifndef READING_WORDS_H_
#define READING_WORDS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "reading/counters.h"
#include "reading/morphemes.h"

namespace lookix {

struct JoinedWord {
  enum class Kind {
    kWord,     // a word of MeCab's dictionary
    kName,     // a name of a person
    kNumber,   // a number, with its counter if it has one
    kSymbol,   // punctuation and signs: never looked up
    kUnknown,  // what MeCab's dictionary lacks
  };
  Kind kind = Kind::kWord;
  std::string text;  // UTF-8, as it stands
  // The dictionary form: the head's as MeCab gives it (食べました: 食べる;
  // 勉強しています: 勉強), the text itself for joined nouns and numbers.
  std::string base;
  // The word classes (query/deinflect.h's word_class) a dictionary line of
  // `base` must carry to be this word; 0 for any.
  std::uint32_t classes = 0;
  bool inflected = false;  // more than its dictionary form: its endings
  // The reading in hiragana of the text as it stands, in context; empty
  // when MeCab has none.
  std::string reading;
  std::string counter;        // a number's counter (日), if it has one
  std::size_t morphemes = 0;  // how many were joined into it
};

// The words of `morphemes`; `gaps` as MorphemeReader::Read gives them (one
// more than the morphemes). The gaps are not in the words.
std::vector<JoinedWord> JoinMorphemes(const std::vector<Morpheme>& morphemes,
                                      const std::vector<std::string>& gaps,
                                      const CountReader& counts);

// The word classes a verb or adjective of MeCab's conjugation type (五段・カ行
// イ音便...) is of, as query/deinflect.h names them; 0 for any other.
std::uint32_t ClassesOfConjugation(const std::string& conjugation);

}  // namespace lookix

#endif  // READING_WORDS_H_
