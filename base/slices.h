// A dictionary cut into slices of whole lines, for the threads that scan
// it: a line's keys depend on that line alone, so the results of the slices
// one after the other are those of the whole.
#ifndef BASE_SLICES_H_
#define BASE_SLICES_H_

#include <cstddef>
#include <string_view>
#include <vector>

namespace base {

struct LineSlice {
  std::size_t begin, end;  // the bytes [begin, end) of the text
};

// At most `threads` slices of `text`, each at least `least_bytes` long
// but the last, every cut moved forward to the next line start; together
// they hold every byte once, in order. One slice for a text too small for
// two (none for an empty text).
std::vector<LineSlice> LineSlices(std::string_view text, int threads,
                                  std::size_t least_bytes);

}  // namespace base

#endif  // BASE_SLICES_H_
