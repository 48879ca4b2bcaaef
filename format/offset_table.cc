/*
 * Writes the offset table at a file's head and reads it back. Entries are written as they stand,
 * with no bias added, while TableEntry subtracts it.
 */
#include "format/offset_table.h"

#include "base/coding.h"
#include "format/layout.h"

namespace format {

base::Status WriteTable(base::OutFile& file, const OffsetTable& table) {
  std::vector<std::uint8_t> bytes(table.size() * 4);
  for (std::size_t i = 0; i < table.size(); ++i) {
    base::EncodeFixed32(bytes.data() + 4 * i, table[i]);
  }
  return file.Write(bytes);
}

base::Status RewriteTable(base::OutFile& file, const OffsetTable& table) {
  // Each step runs only if the last succeeded, so the first error is returned.
  base::Status s = file.Seek(0);
  if (s.ok()) s = WriteTable(file, table);
  if (s.ok()) s = file.Flush();
  return s;
}

std::uint32_t TableEntry(std::string_view file, std::size_t i) {
  return UnbiasedOffset(base::DecodeFixed32(file, 4 * i));
}

std::optional<TableFault> TableHeadFault(std::string_view file,
                                         std::size_t entries) {
  const std::size_t table = 4 * entries;
  // Must precede TableEntry, which needs entry 0 to be present.
  if (file.size() < table) return TableFault{TableFault::kTooShort, 0, 0};
  const std::uint32_t start = TableEntry(file, 0);
  // Data follows the table directly: with 10000 entries, entry 0 must be 40000.
  if (start != table) return TableFault{TableFault::kWrongStart, 0, start};
  return std::nullopt;
}

}  // namespace format
