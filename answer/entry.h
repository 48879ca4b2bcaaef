// A dictionary line as every front end shows it, parsed once where it is
// read for the answer: the headword, its reading, "common", where it lies
// (the dictionary, the part, the offset), its bytes as they stand, and its
// senses, each with its labels (a code and its words) and its glosses.
//
// Senses and labels follow the one grammar of a line (format/edict_line.h):
// a sense's labels are those of its first gloss; a later gloss may have
// labels of its own ("(n) cat/(vulg) pussy"); the codes a name closes with
// ("Tanaka (s,p)") are its gloss's labels. A group in parentheses that
// holds anything but codes is the gloss's own text.
#ifndef ANSWER_ENTRY_H_
#define ANSWER_ENTRY_H_

#include <string>
#include <string_view>
#include <vector>

#include "query/rank.h"
#include "reader/dictionary_set.h"
#include "text/entry.h"

namespace lookix {

// One code of a label and its words, views into the table of codes
// (format/edict_codes.h), which lives as long as the program.
struct Label {
  std::string_view code;   // "v5k"
  std::string_view words;  // "Godan verb with ku ending"
  bool operator==(const Label&) const = default;
};

struct EntryGloss {
  std::vector<Label> labels;  // its own, besides its sense's
  std::string text;           // UTF-8, its labels taken off
  bool operator==(const EntryGloss&) const = default;
};

struct Sense {
  std::vector<Label> labels;
  std::vector<EntryGloss> glosses;
  bool operator==(const Sense&) const = default;
};

struct Entry {
  LineRef ref;  // its part in the set, and its offset there
  DictionaryKind dictionary = DictionaryKind::kWords;
  std::string part;  // the part's name ("names/2"); empty for a lone one
  // The line's bytes as the dictionary holds them (EUC-JP), its line feed
  // included: a view into the set's open dictionary, valid while the set
  // that gave it is open.
  std::string_view line;
  // What the ranking learnt of the line: how the query stands in it, and
  // its place (zero keys when the lines were not ranked).
  LineMatch match = LineMatch::kWithin;
  RankKey key;
  bool common = false;  // marked "(P)"
  // Parsed only when the answer was asked for senses (Detail::kSenses):
  std::string headword;  // UTF-8
  std::string reading;   // UTF-8, empty when the line has none
  // The glosses as the fields between slashes stand, trimmed, their labels
  // still in them, the common mark left out: the API's "glosses" before it
  // had senses, kept for callers that read them.
  std::vector<std::string> fields;
  std::vector<Sense> senses;
};

// Fills the parsed members of *e (headword, reading, common, fields,
// senses) from `line`, one line in EUC-JP, its line end optional.
void ParseLine(std::string_view line, Entry* e);
// The same from a line in UTF-8.
void ParseUtf8Line(std::string_view utf8, Entry* e);

// The codes of `e`'s labels, each once, in the order of their bytes: the
// API's "labels" before it had senses.
std::vector<Label> LabelsOf(const Entry& e);

// How an entry is drawn as text for a person to read.
struct EntryStyle {
  bool colour = false;  // terminal colours: the headword bold, labels dim
};

// An entry as a learner reads it, in lines of its own: the headword, its
// reading in brackets and "common" where marked, then each sense numbered
// (when there are several), its labels in words in square brackets where
// they change from the sense before, then its glosses, each with its own
// labels:
//
//   水 [みず]  common
//     1. [noun] water (esp. cool, fresh water, e.g. drinking water)
//     2. fluid (esp. in an animal tissue); liquid
//
// Each line of text ends with a line feed. The terminal and DICT draw an
// entry so.
std::string EntryText(const Entry& e, const EntryStyle& style);

}  // namespace lookix

#endif  // ANSWER_ENTRY_H_
