// The English index file ("GLOSIX.DIC").
//
//   offset   size                       field
//   0        4 * 10000 = 40000          OffsetTable: 10000 BiasedOffsets
//   40000    sum of the bucket lengths  buckets 0 to 9998, back to back
//
// All values are little-endian. Entry k (0 to 9998) is the BiasedOffset
// (file offset + kOffsetBias, modulo 2^32) of bucket k's first byte; entry
// k + 1 is also where bucket k ends, so entry 9999 is the BiasedOffset of the
// end of the file and an empty bucket has two equal entries. Bucket k is a
// list of 3-byte dictionary offsets (DictOffset24), in dictionary order: the
// lines (or pieces of long lines) that hold an indexed word whose WordHash
// is k (gloss_words.h). Written in one pass, a line is listed once per
// bucket; joined from run files, it can be listed twice in a row.
#ifndef FORMAT_ENGLISH_INDEX_H_
#define FORMAT_ENGLISH_INDEX_H_

#include <cstdint>

namespace format {

// The buckets of the English index: WordHash's modulus.
inline constexpr int kEnglishBuckets = 9999;
inline constexpr int kEnglishTableEntries = 10000;
inline constexpr std::uint32_t kEnglishDataStart = 4 * kEnglishTableEntries;

}  // namespace format

#endif  // FORMAT_ENGLISH_INDEX_H_
