#include "format/edict_line.h"

namespace format {

namespace {

// The length of `s` up to its first byte `a` or `b`. A plain loop: the
// text is a headword or a reading, a few bytes, and find_first_of looks
// each byte up in the set with a call of its own.
std::size_t UpTo(std::string_view s, char a, char b) {
  std::size_t i = 0;
  while (i < s.size() && s[i] != a && s[i] != b) ++i;
  return i;
}

}  // namespace

std::string_view WithoutLineEnd(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  while (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

std::string_view Headword(std::string_view line) {
  return line.substr(0, UpTo(line, kHeadwordEnd, '\n'));
}

std::size_t FindReading(std::string_view line) {
  std::size_t i = line.find(kHeadwordEnd);
  if (i == std::string_view::npos) return kNoReading;
  while (i < line.size() && line[i] == kHeadwordEnd) ++i;
  if (i < line.size() && line[i] == kReadingOpen) return i + 1;
  return kNoReading;
}

std::string_view Reading(std::string_view line) {
  const std::size_t at = FindReading(line);
  if (at == kNoReading) return {};
  const std::string_view rest = line.substr(at);
  return rest.substr(0, UpTo(rest, kReadingClose, '\n'));
}

std::string_view GlossFields(std::string_view line) {
  line = WithoutLineEnd(line);
  const std::size_t slash = line.find(kGlossSeparator, Headword(line).size());
  return slash == std::string_view::npos ? std::string_view()
                                         : line.substr(slash + 1);
}

std::string_view TrimField(std::string_view field) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return field;
}

bool IsCommon(std::string_view line) {
  std::string_view rest = GlossFields(line);
  while (!rest.empty()) {
    const std::size_t end = rest.find(kGlossSeparator);
    if (IsCommonMark(rest.substr(0, end))) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

std::size_t GroupAtStart(std::string_view s) {
  if (s.empty() || s.front() != '(') return 0;
  int depth = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '(') ++depth;
    if (s[i] == ')' && --depth == 0) return i + 1;
  }
  return 0;
}

std::size_t GroupAtEnd(std::string_view s) {
  if (s.empty() || s.back() != ')') return 0;
  int depth = 0;
  for (std::size_t i = s.size(); i-- > 0;) {
    if (s[i] == ')') ++depth;
    if (s[i] == '(' && --depth == 0) return s.size() - i;
  }
  return 0;
}

bool IsSenseNumber(std::string_view label, int* n) {
  if (label.empty() || label.size() > 4) return false;
  int value = 0;
  for (const char c : label) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *n = value;
  return true;
}

}  // namespace format
