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

LineHead ReadHead(std::string_view line) {
  LineHead h;
  std::size_t i = UpTo(line, kHeadwordEnd, '\n');
  h.headword = line.substr(0, i);
  if (i == line.size() || line[i] != kHeadwordEnd) return h;
  while (i < line.size() && line[i] == kHeadwordEnd) ++i;
  if (i == line.size() || line[i] != kReadingOpen) return h;
  const std::string_view rest = line.substr(i + 1);
  h.reading = rest.substr(0, UpTo(rest, kReadingClose, '\n'));
  return h;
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
  return ReadHead(line).reading;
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

std::size_t GroupAtEnd(std::string_view s) {
  if (s.empty() || s.back() != ')') return 0;
  int depth = 0;
  for (std::size_t i = s.size(); i-- > 0;) {
    if (s[i] == ')') ++depth;
    if (s[i] == '(' && --depth == 0) return s.size() - i;
  }
  return 0;
}

}  // namespace format
