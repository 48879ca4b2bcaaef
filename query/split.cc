#include "query/split.h"

#include "text/encoding.h"

namespace lookix {

namespace {

// The lines of `word` (EUC-JP) whose classes meet `classes`; all its lines
// when `classes` is 0.
base::Status LinesOf(std::string_view word, std::uint32_t classes,
                     KindWordLines& words, std::vector<LineRef>* lines) {
  lines->clear();
  base::Status s = words.Lines(word, lines);
  if (!s.ok() || classes == 0) return s;
  // A form can be spelled like a word that does not inflect that way; only lines sharing a class
  // bit with the inflection stay.
  std::erase_if(*lines, [&](LineRef at) {
    return (WordClasses(words.set().Line(at)) & classes) == 0;
  });
  return s;
}

// Whether the EUC-JP text, whole characters, ends with a hiragana, as every
// inflection does.
bool EndsInHiragana(std::string_view text) {
  return text.size() >= 2 &&
         static_cast<unsigned char>(text[text.size() - 2]) == 0xA4 &&
         static_cast<unsigned char>(text.back()) >= 0xA1;
}

TextWord Word(std::string_view text, std::string_view euc,
              std::vector<std::string> via, std::vector<LineRef> lines) {
  TextWord word;
  word.text = EucToUtf8(text);
  word.key = EucToUtf8(euc);
  word.euc = std::string(euc);
  word.via = std::move(via);
  word.lines = std::move(lines);
  return word;
}

}  // namespace

// Returns the index of the first inflection with lines, so the order of the list decides. Both a
// failure and no match give -1: check `status` to tell them apart. An empty list leaves `lines`
// and `status` untouched.
int FirstWord(const std::vector<Inflection>& inflections, KindWordLines& words,
              std::vector<LineRef>* lines, base::Status* status) {
  for (std::size_t i = 0; i < inflections.size(); ++i) {
    const Inflection& inflection = inflections[i];
    *status = LinesOf(inflection.form, inflection.classes, words, lines);
    if (!status->ok()) return -1;
    if (!lines->empty()) return static_cast<int>(i);
  }
  return -1;
}

namespace {

// Where each character of the EUC-JP text begins, and the end.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size();) {
    starts.push_back(i);
    i += EucCharLength(static_cast<unsigned char>(text[i]));
  }
  starts.push_back(text.size());
  return starts;
}

// The longest word, as written or inflected, from character `at` up to
// character *end, into *word; *end is left at the word's end, or at `at`
// when none begins there. Pieces longer than `reach` bytes are no word.
base::Status LongestWordAt(std::string_view text,
                           const std::vector<std::size_t>& starts,
                           std::size_t at, std::size_t reach,
                           const Deinflector& deinflector, KindWordLines& words,
                           std::vector<LineRef>& lines, TextWord* word,
                           std::size_t* end) {
  base::Status s = base::Status::Ok();
  for (; *end > at; --*end) {
    const std::string_view piece =
        text.substr(starts[at], starts[*end] - starts[at]);
    lines.clear();
    if (piece.size() <= reach) s = LinesOf(piece, 0, words, &lines);
    if (!s.ok()) return s;
    if (!lines.empty()) {
      *word = Word(piece, piece, {}, lines);
      break;
    }
    if (!EndsInHiragana(piece)) continue;
    const std::vector<Inflection> inflections = deinflector.Deinflect(piece);
    const int first = FirstWord(inflections, words, &lines, &s);
    if (!s.ok()) return s;
    if (first >= 0) {
      const Inflection& inflection = inflections[first];
      *word = Word(piece, inflection.form, inflection.via, lines);
      break;
    }
  }
  return s;
}

// A name of two characters or more from character `at` that is longer
// than the word found there (ending at *end): into *word, and *end moved
// to its end.
base::Status LongerNameAt(std::string_view text,
                          const std::vector<std::size_t>& starts,
                          std::size_t at, std::size_t name_reach,
                          KindWordLines& names, std::vector<LineRef>& lines,
                          TextWord* word, std::size_t* end) {
  const std::size_t characters = starts.size() - 1;
  for (std::size_t name_end = std::min(characters, at + kLongestWord);
       name_end > std::max(*end, at + 1); --name_end) {
    const std::string_view piece =
        text.substr(starts[at], starts[name_end] - starts[at]);
    if (piece.size() > name_reach) continue;
    base::Status s = LinesOf(piece, 0, names, &lines);
    if (!s.ok()) return s;
    if (lines.empty()) continue;
    *word = Word(piece, piece, {}, lines);
    word->name = true;
    *end = name_end;
    break;
  }
  return base::Status::Ok();
}

}  // namespace

base::Status SplitText(std::string_view text, const Deinflector& deinflector,
                       KindWordLines& words, KindWordLines* names,
                       std::vector<TextWord>* split) {
  split->clear();
  const std::vector<std::size_t> starts = CharacterStarts(text);
  const std::size_t characters = starts.size() - 1;
  std::vector<LineRef> lines;
  for (std::size_t at = 0; at < characters;) {
    TextWord word;
    std::size_t end = std::min(characters, at + kLongestWord);
    // No word is longer than the start of the text that begins one: those
    // need not be looked for.
    const std::string_view window =
        text.substr(starts[at], starts[end] - starts[at]);
    std::size_t reach = 0, name_reach = 0;
    base::Status s = words.Reach(window, &reach);
    if (s.ok() && names != nullptr) s = names->Reach(window, &name_reach);
    if (s.ok()) {
      s = LongestWordAt(text, starts, at, reach, deinflector, words, lines,
                        &word, &end);
    }
    if (s.ok() && names != nullptr) {
      s = LongerNameAt(text, starts, at, name_reach, *names, lines, &word,
                       &end);
    }
    if (!s.ok()) return s;
    if (end == at) {
      end = at + 1;
      word.text = EucToUtf8(text.substr(starts[at], starts[end] - starts[at]));
    }
    split->push_back(std::move(word));
    at = end;
  }
  return base::Status::Ok();
}

}  // namespace lookix
