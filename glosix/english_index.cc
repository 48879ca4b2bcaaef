/*
 * Writes the English index in one forward pass over the buckets, followed by a return to its head.
 * The table goes out first only to take up its room; its real entries are worked out in memory as
 * each list is written, then put over the placeholder.
 */
#include "glosix/english_index.h"

#include "store/layout.h"

namespace glosix {

store::Status WriteEnglishIndex(store::OutFile& index,
                                store::OffsetTable& table,
                                store::ListSource& lists,
                                store::Console& console) {
  const bool joining = lists.joining();
  store::Status s = store::WriteTable(index, table);
  if (!s.ok()) return s;
  table[0] = store::BiasedOffset(kEnglishDataStart);
  std::int64_t max_len = 0;
  for (int k = 0; k < kEnglishBuckets; ++k) {
    if (joining) console.Counter(k, 5);
    std::span<const std::uint8_t> list;
    s = lists.List(k, &list);
    if (s.ok()) s = index.Write(list);
    if (!s.ok()) return s;
    // Each entry is the running end of the lists: with lists of 6 and 0 bytes, entry 1 is entry 0
    // plus 6 and entry 2 equals entry 1.
    table[static_cast<std::size_t>(k) + 1] =
        table[static_cast<std::size_t>(k)] +
        static_cast<std::uint32_t>(list.size());
    if (static_cast<std::int64_t>(list.size()) > max_len) {
      max_len = static_cast<std::int64_t>(list.size());
    }
  }
  s = store::RewriteTable(index, table);
  if (!s.ok()) return s;
  console.Printf(joining ? "Done! \nMAXLEN=%5ld\n" : "\nMAXLEN=%5ld\n",
                 static_cast<long>(max_len));
  return store::Status::Ok();
}

}  // namespace glosix
