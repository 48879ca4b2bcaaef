// The order in which the lines of a search are shown, best first: a pure
// function of the search and the lines, with no state between searches.
//
// English, by these keys in turn:
//   1. how the query stands in the glosses: as a meaning of the word, a
//      whole gloss, its markers aside (the labels before it and words in
//      parentheses there, a note in parentheses after it, "to" before a
//      verb), or the head of a noun's gloss of one word more ("railway
//      station", unless its headword is built on a word found whole: 鶏肉,
//      "chicken meat", is 肉's); then the phrase among the words of a
//      longer gloss or of a compound; then, for several words, every word
//      in the gloss text; last, words found only in the labels;
//   2. common words (marked "(P)") first;
//   3. a sense of general use above one its labels restrict to a register,
//      an age, a field or an irregular spelling ("(hon)", "(arch)",
//      "(comp)", "(iK)"), or to a prefix, a suffix or a counter;
//   4. an earlier sense above a later one, and an earlier gloss of its
//      sense above a later one, a head standing one gloss later than it
//      does, below a whole gloss there;
//   5. a headword in kanji or kana above one in katakana alone (a loanword,
//      most often of the query itself);
//   6. for a whole gloss, the word more of the lines found build on, in
//      writing and in reading (水 [みず] in 水着 [みずぎ]): a word many
//      compounds are made of is much used;
//   7. more senses (a word of many meanings is much used); a whole gloss
//      above one a note narrows ("station (sheep or cattle)"); a shorter
//      headword; fewer glosses;
//   8. dictionary order.
// Japanese, kanji, kana and romaji, by these keys in turn:
//   1. a headword or reading equal to the query (katakana and hiragana
//      alike; for romaji, vowels long or short alike and a final は read
//      わ, text/kana.h) above lines that only begin with it, or with
//      contains only hold it;
//   2. for a query of one kana, a particle first (は the topic marker
//      before 派 and 歯);
//   3. for romaji that writes a vowel long (a vowel twice, ou, a macron or
//      "-"), the lines that hold it as typed above those that hold it only
//      loosely: a length typed is meant (koohii: コーヒー before 公費
//      [こうひ]), where one left out is only not typed (gakko: 学校);
//   4. common words first;
//   5. a line whose first sense is plain above one marked out of the way:
//      a register, an age or a spelling out of use ("(fem)", "(arch)",
//      "(col)", "(rare)", "(iK)"; politeness is no such mark), and, for a
//      query in kanji, "(uk)", usually written in kana (私: わたし before
//      あたし);
//   6. for romaji, the query as typed above the query only loosely (koko:
//      ここ before こうこう);
//   7. a headword in katakana alone below one in kanji or kana, unless the
//      query is in katakana (hai: はい before ハイ);
//   8. for kanji, a line that is the query itself above another by how
//      many of the lines found keep its reading in their longer headwords
//      (新宿 [しんじゅく], kept by 新宿駅 [しんじゅくえき], before 新宿
//      [あらじゅく]): the reading a word's compounds keep is its usual one;
//   9. more senses; a shorter headword; dictionary order last.
//
// In a set, each dictionary's lines are ranked by these rules among
// themselves (the compounds of a word counted among its own dictionary's
// lines), and the dictionaries follow each other: those with a line that
// is the query itself (a whole gloss, or a headword or reading equal to
// it) first, then words, names and computing terms in that order.
#ifndef QUERY_RANK_H_
#define QUERY_RANK_H_

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "query/query.h"

namespace lookix {

// How the query of `search` stands in `line`, one of its lines: as the
// rules above read it, the query itself (a whole gloss, a headword or
// reading equal to it), the beginning of a gloss, headword or reading, or
// within one.
enum class LineMatch { kWhole, kPrefix, kWithin };
LineMatch HowMatches(const Search& search, std::string_view line);

// A line's place in the ranking of one search: keys compare in the order
// of the rules above, the best first. Keys of different searches do not
// compare.
struct RankKey {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  auto operator<=>(const RankKey&) const = default;
};

// What the ranking learnt of a line, handed on so that no one reads the
// line again for it.
struct RankedLine {
  LineRef ref;
  LineMatch match = LineMatch::kWithin;  // as HowMatches tells it
  bool common = false;                   // marked "(P)"
  RankKey key;
};

// Puts `lines`, lines of the search `search` in `set` (in the set's
// order), in ranked order: the first `first` of them, the rest after them
// in no order to rely on. With `ranked`, *ranked holds those first lines
// (all, when there are fewer) with what the ranking read of them.
void Rank(const Search& search, const DictionarySet& set,
          std::vector<LineRef>* lines,
          std::size_t first = std::numeric_limits<std::size_t>::max(),
          std::vector<RankedLine>* ranked = nullptr);

}  // namespace lookix

#endif  // QUERY_RANK_H_
