// The reader of texts: a text cut into the words a learner looks up, each
// linked to its dictionary entries and read in context.
//
// With MeCab (reading/morphemes.h) the words are its morphemes joined by
// the rules of reading/words.h, read as MeCab reads them in context, numbers
// with counters by the counters' table (reading/counters.h). Each word
// links to the lines of its dictionary form, in this order:
//   1. a name of a person among the names (the dictionary of names);
//   2. the dictionary form MeCab gives, a line whose headword or reading it
//      is and whose word class agrees with MeCab's conjugation (a godan
//      verb in く, a noun that takes する); how the text inflects it is the
//      chain of the deinflection table that leads there ("polite, past");
//   3. for an inflected word, the first form of the deinflection table that
//      the dictionary has in a class that agrees;
//   4. the text as it stands, of any class;
//   5. a number's counter alone (三冊: 冊);
//   6. the text among the names (places, works).
// What none of these finds stands as text alone, with its reading.
//
// Without MeCab, or without its dictionary, a text is cut as the query's
// split cuts it (query/split.h: the dictionary's longest match), each word
// read by its first-ranked line, and LongestMatchWhy says why.
//
// One TextReader is made by a program and passed down; MeCab is opened
// once, at Open or at the first text, on whichever thread comes first.
// Cut may be called on any number of threads at once.
#ifndef READING_TEXT_READER_H_
#define READING_TEXT_READER_H_

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "query/deinflect.h"
#include "query/split.h"
#include "reading/counters.h"
#include "reading/morphemes.h"
#include "reading/words.h"

namespace lookix {

class TextReader : public TextCutter {
 public:
  // `mecab_dictionary`: the directory of MeCab's dictionary, or empty for
  // the one MeCab's own configuration names.
  TextReader(std::string mecab_dictionary, const Deinflector& deinflector);

  // Opens MeCab now rather than at the first text (a server, whose first
  // text should not wait for it).
  void Open() const;

  base::Status Cut(std::string_view text, KindWordLines& words,
                   KindWordLines* names, std::vector<TextWord>* split,
                   bool* reader_failed) const override;
  std::string LongestMatchWhy() const override;

 private:
  base::Status Link(const JoinedWord& joined, KindWordLines& words,
                    KindWordLines* names, TextWord* word) const;
  base::Status CutByLongestMatch(std::string_view text, KindWordLines& words,
                                 KindWordLines* names,
                                 std::vector<TextWord>* split) const;

  const std::string mecab_dictionary_;
  const Deinflector& deinflector_;
  mutable std::once_flag open_;
  mutable std::unique_ptr<MorphemeReader> morphemes_;
  // Made with MeCab, which alone needs it: a look-up that reads no text
  // pays nothing for the table.
  mutable std::optional<CountReader> counts_;
  mutable std::string why_not_;
};

// The reading in hiragana (UTF-8) of a word of the longest-match split
// whose lines are `lines` (in the set's order): that of its first line
// ranked, past a line whose word is usually written in kana, over the text
// as it stands (食べました of 食べる [たべる]: たべました).
std::string DictionaryReading(const TextWord& word, const DictionarySet& set);

}  // namespace lookix

#endif  // READING_TEXT_READER_H_
