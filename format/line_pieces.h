// The dictionary as its files see it: a sequence of line pieces.
//
// A piece is a line up to and including its line feed, or the first 1023
// bytes of a longer line; the rest of such a line comes as further pieces.
// The last line of a file needs no line feed. Every byte of the file lies in
// exactly one piece, NULs and carriage returns included. The index files
// list the offsets where pieces begin.
#ifndef FORMAT_LINE_PIECES_H_
#define FORMAT_LINE_PIECES_H_

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "format/layout.h"

namespace format {

// The length of the piece that begins `rest`: up to and including its
// first line feed, at most 1023 bytes, or all of `rest` when it is shorter
// and holds no line feed (the end of the file).
inline std::size_t PieceLength(std::string_view rest) {
  const std::size_t window =
      rest.size() < kMaxPieceBytes ? rest.size() : kMaxPieceBytes;
  const void* lf = std::memchr(rest.data(), '\n', window);
  return lf ? static_cast<std::size_t>(static_cast<const char*>(lf) -
                                       rest.data()) +
                  1
            : window;
}

// The piece of the dictionary that begins at `offset`; empty past its end.
inline std::string_view PieceAt(std::string_view dict, std::uint32_t offset) {
  if (offset >= dict.size()) return {};
  const std::string_view rest = dict.substr(offset);
  return rest.substr(0, PieceLength(rest));
}

// The text from `offset` up to and including the next line feed: the whole
// line, however long.
inline std::string_view LineAt(std::string_view dict, std::uint32_t offset) {
  if (offset >= dict.size()) return {};
  const std::string_view rest = dict.substr(offset);
  const std::size_t lf = rest.find('\n');
  return lf == std::string_view::npos ? rest : rest.substr(0, lf + 1);
}

// Whether a piece of `dict` begins at every offset of `sorted` (ascending):
// a line begins there, or it lies a whole number of pieces into a longer
// line. The dictionary is read once at most, however many offsets there
// are.
inline bool AllPieceStarts(std::string_view dict,
                           const std::vector<std::uint32_t>& sorted) {
  std::size_t line = 0;   // where the line of the last offset begins
  std::size_t after = 0;  // the dictionary is searched from here on
  for (const std::uint32_t at : sorted) {
    if (at >= dict.size()) return false;
    if (at > after) {
      const void* lf = ::memrchr(dict.data() + after, '\n', at - after);
      if (lf != nullptr)
        line = static_cast<std::size_t>(static_cast<const char*>(lf) -
                                        dict.data()) +
               1;
      after = at;
    }
    if ((at - line) % kMaxPieceBytes != 0) return false;
  }
  return true;
}

}  // namespace format

#endif  // FORMAT_LINE_PIECES_H_
