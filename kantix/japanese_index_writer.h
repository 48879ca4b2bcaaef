// The writer of the Japanese index file (format/japanese_index.h).
#ifndef KANTIX_JAPANESE_INDEX_WRITER_H_
#define KANTIX_JAPANESE_INDEX_WRITER_H_

#include <cstdint>

#include "base/console.h"
#include "base/out_file.h"
#include "base/status.h"
#include "builder/list_source.h"
#include "format/kanji_keys.h"
#include "format/offset_table.h"
#include "kantix/kana_group_files.h"

namespace kantix {

// Writes the whole index into `index`, just opened and empty: the kanji
// records with their Leads from `leads` (completed) and Lines from `lists`,
// then the kana section, then the table over the placeholder; prints the
// closing lines of the one-pass or the joined build. On a failure the file
// has the placeholder at its head.
base::Status WriteJapaneseIndex(base::OutFile& index,
                                format::OffsetTable& table,
                                const format::KanjiLeadTable& leads,
                                builder::ListSource& lists,
                                KanaGroupFiles& kana, base::Console& console);

// The two halves of WriteJapaneseIndex. The first writes the placeholder
// table and the kanji records and leaves their longest list in *kanji; it
// needs no file of its own, so it may be laid out in memory before the
// index is opened. `joining` is lists.joining() of the lists it was given.
struct KanjiMax {
  std::int64_t len = 0;  // bytes of the longest list
  std::int64_t chr = 0;  // its key, when joining
};
base::Status WriteKanjiSection(base::OutFile& index, format::OffsetTable& table,
                               const format::KanjiLeadTable& leads,
                               builder::ListSource& lists,
                               base::Console& console, KanjiMax* kanji);
base::Status FinishJapaneseIndex(base::OutFile& index,
                                 format::OffsetTable& table,
                                 KanaGroupFiles& kana, bool joining,
                                 const KanjiMax& kanji, base::Console& console);

}  // namespace kantix

#endif  // KANTIX_JAPANESE_INDEX_WRITER_H_
