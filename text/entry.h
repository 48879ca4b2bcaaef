// A dictionary line's senses, as the answer's entries (answer/entry.h) take
// them from it, and a line drawn as text for a person to read.
#ifndef TEXT_ENTRY_H_
#define TEXT_ENTRY_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lookix {

// A gloss and the labels it has of its own, each the inside of a group of
// codes ("v5k,vi"); views into the line.
struct LabeledGloss {
  std::vector<std::string_view> labels;
  std::string_view text;
};

// A sense: the labels of its first gloss, which are all its glosses', and
// its glosses.
struct EntrySense {
  std::vector<std::string_view> labels;
  std::vector<LabeledGloss> glosses;
};

// The senses of `line` (UTF-8 or EUC-JP: only its ASCII is read). A name's
// codes after it ("Tanaka (s,p)", as the dictionary of names writes them)
// are its labels too.
void ParseSenses(std::string_view line, std::vector<EntrySense>* senses);

// The codes of a line's labels that the table of codes holds, each once,
// in the order of their bytes, with their words: {"n", "noun"}.
std::vector<std::pair<std::string_view, std::string_view>> LabelCodesOf(
    std::string_view line);

// How an entry is drawn as text for a person to read.
struct EntryStyle {
  bool colour = false;  // terminal colours: the headword bold, labels dim
};

// An entry as a learner reads it, in lines of its own: the headword, its
// reading in brackets and "common" where marked, then each sense numbered
// (when there are several) with its labels in words, in square brackets,
// before its glosses:
//
//   水 [みず]  common
//     1. [noun] water (esp. cool, fresh water, e.g. drinking water)
//     2. [noun] fluid (esp. in an animal tissue); liquid
//
// `line`: one line in UTF-8. Each line of text ends with a line feed.
std::string EntryText(std::string_view line, const EntryStyle& style);

}  // namespace lookix

#endif  // TEXT_ENTRY_H_
