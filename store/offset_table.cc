/*
 * Encodes the whole table into one buffer for a single write, entry i at byte 4 * i.
 */
#include "store/offset_table.h"

#include "store/coding.h"

namespace store {

Status WriteTable(OutFile& file, const OffsetTable& table) {
  std::vector<std::uint8_t> bytes(table.size() * 4);
  for (std::size_t i = 0; i < table.size(); ++i) {
    EncodeFixed32(bytes.data() + 4 * i, table[i]);
  }
  return file.Write(bytes);
}

Status RewriteTable(OutFile& file, const OffsetTable& table) {
  // On success the position is left at the table's end.
  Status s = file.Seek(0);
  if (s.ok()) s = WriteTable(file, table);
  if (s.ok()) s = file.Flush();
  return s;
}

}  // namespace store
