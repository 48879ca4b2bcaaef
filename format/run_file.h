// A run file: the lists of a builder's store, spilled to disk when its
// budget is used up, until they are joined into the index.
//
//   offset   size                 field
//   0        4 * T                OffsetTable: T plain file offsets
//   4 * T    entry N - entry 0    lists of buckets 0 to N-1, back to back
//
// All values are little-endian. Entry 0 is 4 * T; entry i + 1 is entry i
// plus the bytes of bucket i's list, so bucket i's slice runs from entry i
// up to entry i + 1, and entry N is the size of the file. Entries above N
// are written as the in-memory table holds them and never read back.
#ifndef FORMAT_RUN_FILE_H_
#define FORMAT_RUN_FILE_H_

#include "format/english_index.h"
#include "format/file_names.h"
#include "format/japanese_index.h"

namespace format {

struct RunLayout {
  const char* name_pattern;  // printf pattern of a run file's name
  int table_entries;         // T
  int buckets;               // N, the buckets a run file holds
};

inline constexpr RunLayout kEnglishRuns{kEnglishRunPattern,
                                        kEnglishTableEntries, kEnglishBuckets};
// Bucket 6399, the end slot, has no list and is never spilled.
inline constexpr RunLayout kJapaneseRuns{kJapaneseRunPattern,
                                         kJapaneseTableEntries, kEndSlot};

}  // namespace format

#endif  // FORMAT_RUN_FILE_H_
