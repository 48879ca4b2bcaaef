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
  // The reading in hiragana (UTF-8) of `text` as it stands, in context;
  // empty when none is known. Cutters fill it; SplitText does not.
  std::string reading;
};

// What cuts a text into its words, for those who read texts (the query's
// split, the API's text, LOOKIX read): implemented above this room, by the
// reader of texts (reading/text_reader.h), so that a query need not know
// how.
class TextCutter {
 public:
  virtual ~TextCutter() = default;
  // The words of `text` (UTF-8) in order, every character in one of them;
  // `names` may be null. Fails as a look-up fails, and when the reader of
  // texts itself fails (*reader_failed is then true).
  virtual base::Status Cut(std::string_view text, KindWordLines& words,
                           KindWordLines* names, std::vector<TextWord>* split,
                           bool* reader_failed) const = 0;
  // Why texts are cut by the dictionary's longest match (SplitText), not
  // read; empty when they are read.
  virtual std::string LongestMatchWhy() const = 0;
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
