// Looking words up through the index files.
//
// English: the lines of the word's bucket in which the word really occurs
// as an indexed gloss word, cut as the English index cuts them. Kanji: the
// lines from the kanji's Lead up to the next record's Lead whose headword
// begins with the query (with `contains`, whose headword holds it anywhere,
// the record's Lines included). Kana: the lines inside the kana runs of the
// query's group whose headword or reading begins with the query, katakana
// and hiragana compared alike. Results are line offsets, ascending, each
// once.
#ifndef READER_LOOKUP_H_
#define READER_LOOKUP_H_

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "format/japanese_index.h"
#include "reader/index_files.h"
#include "text/kana.h"

namespace lookix {

// The most lines one search may find: more than any dictionary an index
// addresses has of one word, so that a damaged index that would lead a
// search to more fails it instead.
inline constexpr std::size_t kMaxSearchLines = 1 << 20;

struct LookupResult {
  std::vector<std::uint32_t> offsets;
  // Why nothing can be found, when the query cannot have been indexed.
  std::string not_indexed;
};

// `word`: ASCII. Fails on a damaged index or one that lists offsets past
// the end of the dictionary.
base::Status LookUpEnglish(std::string_view word, std::string_view dict,
                           const EnglishIndex& index, LookupResult* result);

// How a Japanese query is matched.
struct JapaneseMatch {
  bool contains = false;  // kanji: headwords that hold the query anywhere
  // Kana: vowels long or short alike, a long one written any way (ー, the
  // vowel again, う after an o), and a final は as わ (text/kana.h), as
  // romaji is typed: koohii and kohi find コーヒー, tokyo とうきょう,
  // konnichiwa こんにちは.
  bool loose_long_vowels = false;
};

// The first bytes of the headword and of the reading of every line in the
// kana runs of a group, read from the dictionary when the group is first
// searched and kept. Most lines of a group differ from a query in their
// first two characters, and these tell so without the line being read
// again: the runs of a group hold up to a megabyte of lines, and their
// heads take 16 bytes a line. Safe on many threads; each group is read
// once.
class KanaHeads {
 public:
  // `dict` and `index` outlive it.
  KanaHeads(std::string_view dict, const JapaneseIndex& index)
      : dict_(dict), index_(index) {}
  KanaHeads(const KanaHeads&) = delete;
  KanaHeads& operator=(const KanaHeads&) = delete;

  struct Head {
    std::uint32_t offset;  // of the line
    // The first bytes of the headword and of the reading (none when the
    // line has no reading): at most four of each, all when there are
    // fewer.
    std::uint8_t headword_size, reading_size;
    char headword[4], reading[4];
  };
  // The heads of the lines of `group`'s runs, in the order of the runs.
  // Fails, each time, when the index places a run past the dictionary's
  // end.
  base::Status Group(int group, const std::vector<Head>** heads) const;

  std::string_view dict() const { return dict_; }
  const JapaneseIndex& index() const { return index_; }

 private:
  struct Read {
    std::once_flag once;
    base::Status status = base::Status::Ok();
    std::vector<Head> heads;
  };
  const std::string_view dict_;
  const JapaneseIndex& index_;
  mutable std::array<Read, format::kKanaGroups> groups_;
};

// `query`: EUC-JP, not empty.
base::Status LookUpJapanese(std::string_view query, const JapaneseMatch& match,
                            const KanaHeads& heads, LookupResult* result);
// The same for a single search, which reads only what it searches.
base::Status LookUpJapanese(std::string_view query, const JapaneseMatch& match,
                            std::string_view dict, const JapaneseIndex& index,
                            LookupResult* result);

}  // namespace lookix

#endif  // READER_LOOKUP_H_
