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
// is k. Written in one pass, a line is listed once per bucket; joined from
// run files, it can be listed twice in a row.
#ifndef GLOSIX_ENGLISH_INDEX_H_
#define GLOSIX_ENGLISH_INDEX_H_

#include <cstdint>

#include "glosix/gloss_words.h"
#include "store/bucket_store.h"
#include "store/console.h"
#include "store/list_source.h"
#include "store/offset_table.h"
#include "store/out_file.h"
#include "store/run_files.h"
#include "store/status.h"

namespace glosix {

inline constexpr int kEnglishTableEntries = 10000;
inline constexpr std::uint32_t kEnglishDataStart = 4 * kEnglishTableEntries;

inline constexpr store::StoreSettings kEnglishStore{kEnglishBuckets,
                                                    kEnglishBuckets, false};
inline constexpr store::RunSettings kEnglishRuns{
    "GLOSIX.%03d", kEnglishTableEntries, kEnglishBuckets};

// Writes the whole index into `index`, just opened and empty, taking the
// lists from `lists`, and prints the closing MAXLEN lines. `table` is the
// program's in-memory table; its contents are the placeholder. On a failure
// the file holds what was written, with the placeholder at its head.
store::Status WriteEnglishIndex(store::OutFile& index,
                                store::OffsetTable& table,
                                store::ListSource& lists,
                                store::Console& console);

}  // namespace glosix

#endif  // GLOSIX_ENGLISH_INDEX_H_
