// A phrase or a sentence as it stands in a text, cut into the dictionary's
// words: from each place the longest text that is a word of the
// dictionary of words (KindWordLines), or an inflection of one
// (Deinflector), then on past it; or, where the dictionary of names holds a
// longer one, that name (田中さん: 田中 where the words lack it; 東京駅
// rather than 東京 and 駅). A character that begins no word is left as it
// stands.
#ifndef QUERY_SPLIT_H_
#define QUERY_SPLIT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "query/deinflect.h"
#include "reader/dictionary_set.h"
#include "reader/word_lines.h"

namespace lookix {

struct TextWord {
  std::string text;  // UTF-8, as it stands: 食べました
  std::string key;   // the dictionary form, 食べる; empty for no word
  std::string euc;   // the dictionary form in EUC-JP
  std::vector<std::string> via;  // how the text inflects it, if it does
  std::vector<LineRef> lines;    // those of the word (and its class)
  bool name = false;             // found among the names
};

// The longest words looked for, in characters.
inline constexpr std::size_t kLongestWord = 16;

// `text`: EUC-JP; `names` may be null. Fails as a look-up fails.
base::Status SplitText(std::string_view text, const Deinflector& deinflector,
                       KindWordLines& words, KindWordLines* names,
                       std::vector<TextWord>* split);

// The place in `inflections` of the first that is a word of the
// dictionary, of a class it allows, with its lines in *lines; -1 when none
// is.
int FirstWord(const std::vector<Inflection>& inflections, KindWordLines& words,
              std::vector<LineRef>* lines, base::Status* status);

}  // namespace lookix

#endif  // QUERY_SPLIT_H_
