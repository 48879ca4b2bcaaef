/*
 * Lays out the Japanese index from front to back: a placeholder table, the kanji records, the kana
 * section, then the finished table over the placeholder. Both halves fill entries of the same
 * in-memory table with the position the index has reached, so the kanji half has to run first and
 * the table can be rewritten only after both. The longest kanji list passes from the first half to
 * the second in a KanjiMax, for the closing lines.
 */
#include "kantix/japanese_index_writer.h"

#include "base/coding.h"
#include "format/layout.h"

namespace kantix {

base::Status WriteKanjiSection(base::OutFile& index, format::OffsetTable& table,
                               const format::KanjiLeadTable& leads,
                               builder::ListSource& lists,
                               base::Console& console, KanjiMax* kanji) {
  const bool joining = lists.joining();
  base::Status s = format::WriteTable(index, table);
  if (!s.ok()) return s;
  std::int64_t max_len = 0;
  std::int64_t max_char = 0;
  for (int k = 0; k < format::kKanjiRecords; ++k) {
    // Noted before the Lead is written, so it also marks the end of record k - 1: a record with
    // two Lines takes 3 + 2 * 3 = 9 bytes, which puts the next entry 9 higher.
    table[static_cast<std::size_t>(k)] = format::BiasedOffset(index.position());
    if (joining) console.Counter(k, 5);
    std::uint8_t lead[format::kLeadBytes];
    base::EncodeFixed24(lead, leads.lead(k));
    s = index.Write(lead, sizeof lead);
    if (!s.ok()) return s;
    if (k > format::kLastListedKey) continue;
    std::span<const std::uint8_t> list;
    s = lists.List(k, &list);
    if (s.ok()) s = index.Write(list);
    if (!s.ok()) return s;
    // Strictly greater, so the first key wins a tie: lists of 6, 9 and 9 bytes at keys 0, 1 and 2
    // give CHAR=1.
    if (static_cast<std::int64_t>(list.size()) > max_len) {
      max_len = static_cast<std::int64_t>(list.size());
      if (joining) max_char = k;
    }
  }
  *kanji = {max_len, max_char};
  if (joining) {
    console.Printf("\nKANJI: MAXLEN=%5ld CHAR=%ld\n",
                   static_cast<long>(max_len), static_cast<long>(max_char));
  }
  return base::Status::Ok();
}

base::Status FinishJapaneseIndex(base::OutFile& index,
                                 format::OffsetTable& table,
                                 KanaGroupFiles& kana, bool joining,
                                 const KanjiMax& kanji,
                                 base::Console& console) {
  // The kana section's largest group; its CHAR stays the kanji's when no
  // group has a record.
  std::int64_t max_len = 0;
  std::int64_t max_char = kanji.chr;
  base::Status s =
      kana.WriteKanaSection(index, table, console, &max_len, &max_char);
  if (!s.ok()) return s;
  if (joining) {
    console.Printf("\nKANA:  MAXLEN=%5ld CHAR=%ld\n************ DONE !",
                   static_cast<long>(max_len), static_cast<long>(max_char));
  }
  s = format::RewriteTable(index, table);
  if (!s.ok()) return s;
  // The one-pass line reports the kanji maximum alone; the kana maximum is printed just when
  // joining.
  if (!joining) console.Printf("\nMAXLEN=%5ld\n", static_cast<long>(kanji.len));
  return base::Status::Ok();
}

base::Status WriteJapaneseIndex(base::OutFile& index,
                                format::OffsetTable& table,
                                const format::KanjiLeadTable& leads,
                                builder::ListSource& lists,
                                KanaGroupFiles& kana, base::Console& console) {
  KanjiMax kanji;
  base::Status s =
      WriteKanjiSection(index, table, leads, lists, console, &kanji);
  if (!s.ok()) return s;
  return FinishJapaneseIndex(index, table, kana, lists.joining(), kanji,
                             console);
}

}  // namespace kantix
