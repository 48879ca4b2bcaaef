// A dictionary line's senses, as the answer's entries (answer/entry.h) take
// them from it.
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
  std::string_view field;  // the field it stands in, its labels in it
};

// A sense: the labels of its first gloss, which are all its glosses', and
// its glosses.
struct EntrySense {
  std::vector<std::string_view> labels;
  std::vector<LabeledGloss> glosses;
};

// The senses of `line` (UTF-8 or EUC-JP: only its ASCII is read). A name's
// codes after it ("Tanaka (s,p)", as the dictionary of names writes them)
// are its labels too. Returns whether the line is marked common ("(P)").
bool ParseSenses(std::string_view line, std::vector<EntrySense>* senses);

// The codes of a line's labels that the table of codes holds, each once,
// in the order of their bytes, with their words: {"n", "noun"}.
std::vector<std::pair<std::string_view, std::string_view>> LabelCodesOf(
    std::string_view line);

}  // namespace lookix

#endif  // TEXT_ENTRY_H_
