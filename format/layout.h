// Constants that the builders and every reader of the index files share.
#ifndef FORMAT_LAYOUT_H_
#define FORMAT_LAYOUT_H_

#include <cstddef>
#include <cstdint>

namespace format {

// Added, modulo 2^32, to every offset stored in the table at the head of an
// index file. The host program reads the files with this value; it can never
// change. It makes the table entries of any index over 64 KiB wrap past 2^32.
inline constexpr std::uint32_t kOffsetBias = 0xFFFF0000u;

// A line offset is stored in 24 bits, so a dictionary must stay below 16 MiB.
inline constexpr std::int64_t kMaxDictionaryBytes = 16777215;

// A dictionary line is read in pieces of at most this many bytes; each piece
// is indexed as a line of its own.
inline constexpr std::size_t kMaxPieceBytes = 1023;

inline constexpr std::uint32_t BiasedOffset(std::uint64_t file_offset) {
  return static_cast<std::uint32_t>(file_offset) + kOffsetBias;
}

inline constexpr std::uint32_t UnbiasedOffset(std::uint32_t entry) {
  return entry - kOffsetBias;
}

}  // namespace format

#endif  // FORMAT_LAYOUT_H_
