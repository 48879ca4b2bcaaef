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

}  // namespace store
