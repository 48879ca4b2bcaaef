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
// begin (kana_runs.h); a group ends where the next entry begins, and
// entries 6495 to 6499, groups that never have records, point at the notice.
// Written in one pass, a line is listed once per record; joined from run
// files, it can be listed twice in a row.
#ifndef FORMAT_JAPANESE_INDEX_H_
#define FORMAT_JAPANESE_INDEX_H_

#include <cstdint>

namespace format {

inline constexpr int kJapaneseTableEntries = 6500;
inline constexpr std::uint32_t kKanjiSectionStart = 4 * kJapaneseTableEntries;
inline constexpr int kLeadBytes = 3;

inline constexpr int kKanjiRecords = 6400;  // keys 0 to 6399
// The Lead of key 6399 is the dictionary length, and it has no list.
inline constexpr int kEndSlot = 6399;
inline constexpr int kLastListedKey = 6398;  // keys above it have no list

inline constexpr int kKanaGroups = 100;  // table entries 6400 to 6499
inline constexpr int kFirstKanaEntry = 6400;
inline constexpr int kKanaRecordBytes = 6;

// The 62 bytes that end every Japanese index file.
inline constexpr char kTrailingNotice[] =
    "KANTIX.DIC - Kanji/Kana index of EDICT - (c) KANTIX developers";
static_assert(sizeof kTrailingNotice - 1 == 62);

}  // namespace format

#endif  // FORMAT_JAPANESE_INDEX_H_
