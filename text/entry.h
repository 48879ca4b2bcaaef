// A dictionary line taken apart for the page: headword, reading, glosses.
#ifndef TEXT_ENTRY_H_
#define TEXT_ENTRY_H_

#include <string_view>
#include <vector>

namespace lookix {

// Views into the line it was read from.
struct Entry {
  std::string_view headword;
  std::string_view reading;  // empty when the line has none
  std::vector<std::string_view> glosses;
  bool common = false;  // the line is marked "(P)"
};

// `line`: one line in UTF-8, its line feed (and a carriage return before
// it) optional. The glosses are the texts between slashes, trimmed, the
// "(P)" mark left out of them. *e is reused, its room kept.
void ParseEntry(std::string_view line, Entry* e);

}  // namespace lookix

#endif  // TEXT_ENTRY_H_
