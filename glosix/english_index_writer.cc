/*
 * Lays out the English index as an offset table followed by the bucket lists. List sizes are
 * learnt only as the source yields them in bucket order, so the table is written twice, before and
 * after the lists.
 */
#include "glosix/english_index_writer.h"

#include "format/english_index.h"
#include "format/layout.h"

namespace glosix {

base::Status WriteEnglishIndex(base::OutFile& index, format::OffsetTable& table,
                               builder::ListSource& lists,
                               base::Console& console) {
  const bool joining = lists.joining();
  // This has to come before table[0] is set, as the table still holds the placeholder here, and
  // before any list, so that the lists start behind it.
  base::Status s = format::WriteTable(index, table);
  if (!s.ok()) return s;
  table[0] = format::BiasedOffset(format::kEnglishDataStart);
  std::int64_t max_len = 0;
  for (int k = 0; k < format::kEnglishBuckets; ++k) {
    if (joining) console.Counter(k, 5);
    std::span<const std::uint8_t> list;
    s = lists.List(k, &list);
    if (s.ok()) s = index.Write(list);
    if (!s.ok()) return s;
    table[static_cast<std::size_t>(k) + 1] =
        table[static_cast<std::size_t>(k)] +
        static_cast<std::uint32_t>(list.size());
    if (static_cast<std::int64_t>(list.size()) > max_len) {
      max_len = static_cast<std::int64_t>(list.size());
    }
  }
  // Reached only when every list was written, so a table with real offsets never heads an index
  // cut short by a failed write.
  s = format::RewriteTable(index, table);
  if (!s.ok()) return s;
  console.Printf(joining ? "Done! \nMAXLEN=%5ld\n" : "\nMAXLEN=%5ld\n",
                 static_cast<long>(max_len));
  return base::Status::Ok();
}

}  // namespace glosix
