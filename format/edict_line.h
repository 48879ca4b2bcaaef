// An EDICT line, as the index files and every reader of them take it apart:
//
//   HEADWORD [READING] /GLOSS/GLOSS/.../
//
// - The headword runs from the line's start to its first blank or its end.
// - The reading is the text after a '[' that directly follows the blanks
//   after the headword, up to ']' or the line's end; otherwise there is none.
// - The glosses are the fields between the slashes that follow the
//   headword, from its first '/' on, each trimmed of blanks; an empty field
//   is no gloss.
// - A gloss may begin with labels, groups in parentheses: "(n) (1) (uk)
//   cat". A group of one to four digits is a sense number, and opens a new
//   sense, which runs to the next; a group of EDICT's codes (edict_codes.h)
//   is a label of the gloss, and those of a sense's first gloss are the
//   sense's own. Any other group is the gloss's own text: "(not) very".
// - A field that is "(P)" alone, the common mark, makes the line a common
//   word; it is no gloss.
// - The line's end is its line feed, and any carriage returns before it.
//
// The builders read the same grammar through their own scanners (the
// reading in kanji_keys.h, the glosses in gloss_words.h), which take its
// separators from here. Bytes are taken as they stand: the separators are
// ASCII, which no byte of a two-byte EUC-JP or UTF-8 character can be, so
// the same reader serves a line in either.
#ifndef FORMAT_EDICT_LINE_H_
#define FORMAT_EDICT_LINE_H_

#include <cstddef>
#include <string_view>

#include "format/edict_codes.h"

namespace format {

inline constexpr char kHeadwordEnd = ' ';
inline constexpr char kReadingOpen = '[';
inline constexpr char kReadingClose = ']';
inline constexpr char kGlossSeparator = '/';
inline constexpr std::string_view kCommonMark = "(P)";
inline constexpr std::size_t kNoReading = static_cast<std::size_t>(-1);

// The headword and the reading of a line, read in one pass over its first
// bytes: for the scans that read both of many lines.
struct LineHead {
  std::string_view headword;
  std::string_view reading;  // empty when the line has none
};
LineHead ReadHead(std::string_view line);

// The headword: the bytes up to the first blank or line feed.
std::string_view Headword(std::string_view line);
// Where the reading begins (the byte after '['), or kNoReading.
std::size_t FindReading(std::string_view line);
// The reading: from the byte after '[' up to ']' or the line's end; empty
// when the line has none.
std::string_view Reading(std::string_view line);

// `line` without its line end.
inline std::string_view WithoutLineEnd(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  while (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// The text of the glosses: what follows the first '/' after the headword,
// up to the line's end; empty when there is none. Inline, as the ranking
// asks it of every line it ranks.
inline std::string_view GlossFields(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] != kHeadwordEnd && line[i] != '\n') ++i;
  const std::size_t slash = line.find(kGlossSeparator, i);
  if (slash == std::string_view::npos) return {};
  return WithoutLineEnd(line.substr(slash + 1));
}

// A field trimmed of its blanks.
inline std::string_view TrimField(std::string_view field) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return field;
}

// Whether a field, as it stands between slashes, is the common mark.
inline bool IsCommonMark(std::string_view field) {
  return TrimField(field) == kCommonMark;
}
// Whether a field of the line is the common mark.
bool IsCommon(std::string_view line);

// Whether the '(' at `paren` of `text` opens a field that is the common
// mark alone: for a scan that meets the mark's '(' before it knows the
// field it stands in.
inline bool IsCommonMarkAt(std::string_view text, std::size_t paren) {
  if (text.compare(paren, kCommonMark.size(), kCommonMark) != 0) return false;
  std::size_t before = paren;
  while (before > 0 && text[before - 1] == ' ') --before;
  if (before == 0 || text[before - 1] != kGlossSeparator) return false;
  std::size_t after = paren + kCommonMark.size();
  while (after < text.size() && text[after] == ' ') ++after;
  return after == text.size() || text[after] == kGlossSeparator ||
         text[after] == '\n' || text[after] == '\r';
}

// The length of the group in parentheses (nested ones within it) that
// begins `s`, or 0 when `s` does not begin with a whole one. Inline: the
// ranking asks it of every gloss of every line it ranks.
inline std::size_t GroupAtStart(std::string_view s) {
  if (s.empty() || s.front() != '(') return 0;
  int depth = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '(') ++depth;
    if (s[i] == ')' && --depth == 0) return i + 1;
  }
  return 0;
}
// The same for the group that ends `s`.
std::size_t GroupAtEnd(std::string_view s);

// Whether the inside of a label is a sense number, and its value in *n.
inline bool IsSenseNumber(std::string_view label, int* n) {
  if (label.empty() || label.size() > 4) return false;
  int value = 0;
  for (const char c : label) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *n = value;
  return true;
}

// One gloss of a line, as views into the line.
struct Gloss {
  std::string_view field;         // the field, trimmed: its labels and its text
  std::string_view labels;        // the labels before its text, as they stand
  std::string_view text;          // the gloss itself, its labels taken off
  std::string_view sense_labels;  // the labels of its sense's first gloss
  int sense = 1;     // its sense's number: 1 unless the line numbers them
  int in_sense = 0;  // its place in its sense, 0 for the first
};

// What the glosses of a line tell as a whole.
struct Glosses {
  int senses = 0;
  int glosses = 0;
  bool common = false;  // one field is the common mark
};

// Calls f(const Gloss&) for each gloss of `line`, in order.
template <typename F>
Glosses ForEachGloss(std::string_view line, F&& f) {
  Glosses g;
  std::string_view rest = GlossFields(line);
  Gloss gloss;
  while (!rest.empty()) {
    const std::size_t end = rest.find(kGlossSeparator);
    const std::string_view field = TrimField(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view()
                                         : rest.substr(end + 1);
    if (field.empty()) continue;
    if (field == kCommonMark) {
      g.common = true;
      continue;
    }
    gloss.field = field;
    gloss.text = field;
    for (std::size_t n; (n = GroupAtStart(gloss.text)) != 0;) {
      const std::string_view inside = gloss.text.substr(1, n - 2);
      if (!IsLabel(inside)) break;
      int number;
      if (IsSenseNumber(inside, &number)) {
        gloss.sense = number;
        gloss.in_sense = 0;
      }
      gloss.text = TrimField(gloss.text.substr(n));
    }
    gloss.labels = field.substr(0, field.size() - gloss.text.size());
    if (gloss.in_sense == 0) {
      gloss.sense_labels = gloss.labels;
      ++g.senses;
    }
    ++g.glosses;
    f(static_cast<const Gloss&>(gloss));
    ++gloss.in_sense;
  }
  return g;
}

// Calls f(label) for the inside of each label of `labels`: "(n) (uk)"
// gives "n" and "uk".
template <typename F>
void ForEachLabel(std::string_view labels, F&& f) {
  for (std::size_t n; (n = GroupAtStart(labels)) != 0;) {
    f(labels.substr(1, n - 2));
    labels = TrimField(labels.substr(n));
  }
}

// Whether pred(label) holds for the inside of a label of `labels`, asked
// of each in turn until it does.
template <typename Pred>
bool AnyLabel(std::string_view labels, Pred&& pred) {
  for (std::size_t n; (n = GroupAtStart(labels)) != 0;) {
    if (pred(labels.substr(1, n - 2))) return true;
    labels = TrimField(labels.substr(n));
  }
  return false;
}

// Calls f(code) for each code of a label: "n,vs" gives "n" and "vs".
template <typename F>
void ForEachCode(std::string_view label, F&& f) {
  while (!label.empty()) {
    const std::size_t comma = label.find(',');
    f(label.substr(0, comma));
    if (comma == std::string_view::npos) break;
    label.remove_prefix(comma + 1);
  }
}

}  // namespace format

#endif  // FORMAT_EDICT_LINE_H_
