// A dictionary line taken apart for the page: headword, reading, glosses.
#ifndef LOOKIX_ENTRY_H_
#define LOOKIX_ENTRY_H_

#include <string>
#include <string_view>
#include <vector>

namespace lookix {

struct Entry {
  std::string headword;
  std::string reading;  // empty when the line has none
  std::vector<std::string> glosses;
  bool common = false;  // the line is marked "(P)"
};

// `line`: one line in UTF-8, its line feed (and a carriage return before
// it) optional. The glosses are the texts between slashes, trimmed, the
// "(P)" mark left out of them.
Entry ParseEntry(std::string_view line);

}  // namespace lookix

#endif  // LOOKIX_ENTRY_H_
