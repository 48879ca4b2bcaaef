// LOOKIX read: a learner's own text with the readings over its kanji, as
// the reader of texts reads them in context (answer/text_answer.h).
//
// Plain, each word that holds a kanji is followed by its reading in
// brackets, with a blank before it where text comes before, as flashcard
// programs read furigana: 私[わたし]は 昨日[きのう] 食[た]べました. The
// reading stands over the kanji alone where the kana around them are the
// reading's own (食[た]べました, お 茶[ちゃ]). With --html, a page that opens
// by itself: the text in ruby, each line a line, the dictionary's text
// escaped. The text is read a line at a time (a line longer than
// kLongestPiece bytes in pieces), so a large file is never held whole.
#ifndef LOOKIX_READ_TEXT_H_
#define LOOKIX_READ_TEXT_H_

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "query/split.h"
#include "reader/dictionary_set.h"

namespace lookix {

inline constexpr std::size_t kLongestPiece = 16384;

struct ReadOptions {
  std::vector<std::string> files;  // "-": standard input
  bool html = false;
};

// The words of a line as the plain form writes them, or as HTML ruby.
std::string FuriganaText(const std::vector<TextWord>& words);
std::string RubyHtml(const std::vector<TextWord>& words);

// Reads each of `options.files` in turn to standard output, through `set`
// with `texts`. Says on standard error, once, when the words are the
// dictionary's longest matches. Returns the exit status: 0, or 2 after a
// message (a file that cannot be read, a line that is not UTF-8, files
// that changed while they were read, output that cannot be written).
int ReadTexts(const ReadOptions& options, const SetPaths& set,
              const TextCutter& texts);

}  // namespace lookix

#endif  // LOOKIX_READ_TEXT_H_
