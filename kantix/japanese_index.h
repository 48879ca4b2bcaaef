// The Japanese index file ("KANTIX.DIC").
//
//   offset        size              field
//   0             4 * 6500 = 26000  OffsetTable: 6500 BiasedOffsets
//   26000         3 * 6400 + lists  kanji section: KanjiRecords 0 to 6399
//   after it      6 per record      kana section: groups 0 to 99
//   after it      62                the trailing notice
//
// All values are little-endian; a BiasedOffset is a file offset plus
// kOffsetBias, modulo 2^32.
//
// Entry k (0 to 6399) is where KanjiRecord k begins; record k ends where
// the next entry begins (record 6399 at entry 6400). A KanjiRecord is
//
//   0   3      Lead: offset of the first line whose headword begins with
//              kanji k; for a kanji that begins none, the Lead of the next
//              key that has one, or the dictionary length
//   3   3 * n  Lines: the lines that hold kanji k after the first character
//              of their headword, in dictionary order (DictOffset24)
//
// Record 6399 is its Lead alone, the dictionary length, in files of both
// writers. Entry 6400 + g is where the 6-byte kana run records of group g
// begin (see kana_groups.h); a group ends where the next entry begins, and
// entries 6495 to 6499, groups that never have records, point at the notice.
// Written in one pass, a line is listed once per record; joined from run
// files, it can be listed twice in a row.
#ifndef KANTIX_JAPANESE_INDEX_H_
#define KANTIX_JAPANESE_INDEX_H_

#include <cstdint>

#include "kantix/kana_groups.h"
#include "kantix/kanji_keys.h"
#include "store/bucket_store.h"
#include "store/console.h"
#include "store/list_source.h"
#include "store/offset_table.h"
#include "store/out_file.h"
#include "store/run_files.h"
#include "store/status.h"

namespace kantix {

inline constexpr int kJapaneseTableEntries = 6500;
inline constexpr std::uint32_t kKanjiSectionStart = 4 * kJapaneseTableEntries;
inline constexpr int kLeadBytes = 3;

// Bucket 6399 exists but never gets an add, and is neither spilled nor
// written; a duplicate add still copies the list to a fresh block.
inline constexpr store::StoreSettings kJapaneseStore{kKanjiRecords, kEndSlot,
                                                     true};
inline constexpr store::RunSettings kJapaneseRuns{
    "EDICT.%03d", kJapaneseTableEntries, kEndSlot};

// Writes the whole index into `index`, just opened and empty: the kanji
// records with their Leads from `leads` (completed) and Lines from `lists`,
// then the kana section, then the table over the placeholder; prints the
// closing lines of the one-pass or the joined build. On a failure the file
// has the placeholder at its head.
store::Status WriteJapaneseIndex(store::OutFile& index,
                                 store::OffsetTable& table,
                                 const KanjiLeadTable& leads,
                                 store::ListSource& lists, KanaRuns& kana,
                                 store::Console& console);

// The two halves of WriteJapaneseIndex. The first writes the placeholder
// table and the kanji records and leaves their longest list in *kanji; it
// needs no file of its own, so it may be laid out in memory before the
// index is opened. `joining` is lists.joining() of the lists it was given.
struct KanjiMax {
  std::int64_t len = 0;  // bytes of the longest list
  std::int64_t chr = 0;  // its key, when joining
};
store::Status WriteKanjiSection(store::OutFile& index,
                                store::OffsetTable& table,
                                const KanjiLeadTable& leads,
                                store::ListSource& lists,
                                store::Console& console, KanjiMax* kanji);
store::Status FinishJapaneseIndex(store::OutFile& index,
                                  store::OffsetTable& table, KanaRuns& kana,
                                  bool joining, const KanjiMax& kanji,
                                  store::Console& console);

}  // namespace kantix

#endif  // KANTIX_JAPANESE_INDEX_H_
