#include "text/entry.h"

namespace lookix {

namespace {

std::string_view Trim(std::string_view s) {
  const std::size_t begin = s.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return s.substr(begin, s.find_last_not_of(' ') - begin + 1);
}

}  // namespace

void ParseEntry(std::string_view line, Entry* out) {
  Entry& e = *out;
  e.reading = {};
  e.glosses.clear();
  e.common = false;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.remove_suffix(1);
  const std::size_t blank = line.find(' ');
  e.headword = line.substr(0, blank);
  if (blank == std::string_view::npos) return;
  std::string_view rest = line.substr(blank);
  const std::size_t at = rest.find_first_not_of(' ');
  if (at != std::string_view::npos && rest[at] == '[') {
    const std::size_t close = rest.find(']', at);
    e.reading = rest.substr(
        at + 1, close == std::string_view::npos ? close : close - at - 1);
  }
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return;
  rest.remove_prefix(slash + 1);
  while (!rest.empty()) {
    const std::size_t end = rest.find('/');
    std::string_view gloss = Trim(rest.substr(0, end));
    if (gloss == "(P)") {
      e.common = true;
    } else if (!gloss.empty()) {
      e.glosses.emplace_back(gloss);
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
}

}  // namespace lookix
