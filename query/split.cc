#include "query/split.h"

#include "format/line_pieces.h"
#include "text/encoding.h"

namespace lookix {

namespace {

// The lines of `word` (UTF-8) whose classes meet `classes`; all its lines
// when `classes` is 0.
base::Status LinesOf(std::string_view word, std::uint32_t classes,
                     WordLines& words, std::string_view dict,
                     std::vector<std::uint32_t>* lines) {
  lines->clear();
  std::string euc, bad;
  if (!Utf8ToEucJp(word, &euc, &bad)) return base::Status::Ok();
  base::Status s = words.Lines(euc, lines);
  if (!s.ok() || classes == 0) return s;
  std::erase_if(*lines, [&](std::uint32_t at) {
    return (WordClasses(format::LineAt(dict, at)) & classes) == 0;
  });
  return s;
}

// Whether the UTF-8 text ends with a hiragana, as every inflection does.
bool EndsInHiragana(std::string_view text) {
  if (text.size() < 3) return false;
  char32_t cp;
  return DecodeUtf8(text.substr(text.size() - 3), &cp) == 3 && cp >= 0x3041 &&
         cp <= 0x3096;
}

}  // namespace

int FirstWord(const std::vector<Inflection>& inflections, WordLines& words,
              std::string_view dict, std::vector<std::uint32_t>* lines,
              base::Status* status) {
  for (std::size_t i = 0; i < inflections.size(); ++i) {
    const Inflection& inflection = inflections[i];
    *status = LinesOf(inflection.form, inflection.classes, words, dict, lines);
    if (!status->ok()) return -1;
    if (!lines->empty()) return static_cast<int>(i);
  }
  return -1;
}

base::Status SplitText(std::string_view text, const Deinflector& deinflector,
                       WordLines& words, std::string_view dict,
                       std::vector<TextWord>* split) {
  split->clear();
  // Where each character begins, and the end.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size();) {
    starts.push_back(i);
    char32_t cp;
    const std::size_t n = DecodeUtf8(text.substr(i), &cp);
    i += n == 0 ? 1 : n;
  }
  starts.push_back(text.size());
  const std::size_t characters = starts.size() - 1;
  std::vector<std::uint32_t> lines;
  for (std::size_t at = 0; at < characters;) {
    TextWord word;
    std::size_t end = std::min(characters, at + kLongestWord);
    for (; end > at; --end) {
      const std::string_view piece =
          text.substr(starts[at], starts[end] - starts[at]);
      base::Status s = LinesOf(piece, 0, words, dict, &lines);
      if (!s.ok()) return s;
      if (!lines.empty()) {
        word = {std::string(piece), std::string(piece), {}, lines};
        break;
      }
      if (!EndsInHiragana(piece)) continue;
      const std::vector<Inflection> inflections = deinflector.Deinflect(piece);
      const int first = FirstWord(inflections, words, dict, &lines, &s);
      if (!s.ok()) return s;
      if (first >= 0) {
        const Inflection& inflection = inflections[first];
        word = {std::string(piece), inflection.form, inflection.via, lines};
        break;
      }
    }
    if (end == at) {
      end = at + 1;
      word.text =
          std::string(text.substr(starts[at], starts[end] - starts[at]));
    }
    split->push_back(std::move(word));
    at = end;
  }
  return base::Status::Ok();
}

}  // namespace lookix
