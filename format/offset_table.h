// OffsetTable: the table of 32-bit little-endian offsets at the head of a
// run file or an index file. A builder keeps one in memory and uses it in
// turn for every run file it spills and for its index file; the readers
// check the table of an index file before they follow it.
#ifndef FORMAT_OFFSET_TABLE_H_
#define FORMAT_OFFSET_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/out_file.h"
#include "base/status.h"

namespace format {

using OffsetTable = std::vector<std::uint32_t>;

// Writes every entry, 4 bytes each, at the file's current position.
base::Status WriteTable(base::OutFile& file, const OffsetTable& table);

// Writes the table over the placeholder at the start of the file and
// flushes, so that a failure shows before anything reports success.
base::Status RewriteTable(base::OutFile& file, const OffsetTable& table);

// Entry `i` of the table at the head of the index file `file`, unbiased
// (BiasedOffset undone). The file must hold the entry.
std::uint32_t TableEntry(std::string_view file, std::size_t i);

// What can be wrong with the table of an index file: the file too short to
// hold it, an entry 0 that is not the table's own size (another kind of
// index, or a file written only up to its placeholder), an entry that lies
// outside the file or below the one before it.
struct TableFault {
  enum Kind { kTooShort, kWrongStart, kOutside, kDescends } kind;
  std::size_t entry;    // the entry at fault (0 for the first two)
  std::uint32_t value;  // its value, unbiased
};

// The fault of the head of the table of `entries` entries that begins
// `file`, if any: the file too short to hold it, or the wrong start. What a
// reader checks before it follows any entry; it reads only entry 0.
std::optional<TableFault> TableHeadFault(std::string_view file,
                                         std::size_t entries);

// Checks the whole table: calls fault(f) for the fault of its head, alone,
// or else for every entry outside the file or descending, in entry order.
// Returns whether it found none; with `first_only`, it stops at the first.
template <typename OnFault>
bool CheckTable(std::string_view file, std::size_t entries, OnFault&& fault,
                bool first_only = false) {
  if (const std::optional<TableFault> head = TableHeadFault(file, entries)) {
    fault(*head);
    return false;
  }
  bool ok = true;
  for (std::size_t i = 1; i < entries; ++i) {
    const std::uint32_t prev = TableEntry(file, i - 1);
    const std::uint32_t cur = TableEntry(file, i);
    if (cur <= file.size() && cur >= prev) continue;
    fault(TableFault{
        cur > file.size() ? TableFault::kOutside : TableFault::kDescends, i,
        cur});
    ok = false;
    if (first_only) break;
  }
  return ok;
}

}  // namespace format

#endif  // FORMAT_OFFSET_TABLE_H_
