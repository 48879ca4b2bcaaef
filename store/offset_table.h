// OffsetTable: the table of 32-bit little-endian offsets at the head of a
// run file or an index file. A program keeps one in memory and uses it in
// turn for every run file it spills and for its index file.
#ifndef STORE_OFFSET_TABLE_H_
#define STORE_OFFSET_TABLE_H_

#include <cstdint>
#include <vector>

#include "store/out_file.h"
#include "store/status.h"

namespace store {

using OffsetTable = std::vector<std::uint32_t>;

// Writes every entry, 4 bytes each, at the file's current position.
Status WriteTable(OutFile& file, const OffsetTable& table);

// Writes the table over the placeholder at the start of the file and
// flushes, so that a failure shows before anything reports success.
Status RewriteTable(OutFile& file, const OffsetTable& table);

}  // namespace store

#endif  // STORE_OFFSET_TABLE_H_
