// The kanji keys of a dictionary line, as the Japanese index keys them.
//
// A line (or piece of a long line) gives keys only when its first byte is
// above 0xA0. Its headword runs to the first blank (0x20). A headword that
// begins with a kanji makes the line a candidate Lead of that kanji; every
// kanji after the headword's first character adds the line to the kanji's
// list. The reading is found as every reader finds it (edict_line.h).
//
// Bytes are read as they stand: a character is two bytes, the second one
// whatever the line holds there (its line feed, or the NUL that ends the
// line, included). Nothing reads past the end of the line.
#ifndef FORMAT_KANJI_KEYS_H_
#define FORMAT_KANJI_KEYS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format/edict_line.h"
#include "format/japanese_index.h"

namespace format {

inline constexpr unsigned char kKeyThreshold =
    0xA0;  // bytes above begin a character
inline constexpr unsigned char kFirstKanjiByte = 0xB0;
inline constexpr unsigned char kCellBase = 0xA1;
inline constexpr int kRowWidth = 94;

// -1 when b1 is below 0xB0, else (b1 - 0xB0) * 94 + (b2 - 0xA1), which is
// negative for some second bytes below 0xA1; callers treat every negative
// value as no kanji.
inline int KanjiIndex(unsigned char b1, unsigned char b2) {
  if (b1 < kFirstKanjiByte) return -1;
  return (b1 - kFirstKanjiByte) * kRowWidth + (b2 - kCellBase);
}

// A key that reaches the index: one with a record and a list.
inline bool IsListedKanji(int k) { return k >= 0 && k <= kLastListedKey; }

// The byte at `i`, or 0 (the NUL that ends a line) at and past the end.
inline unsigned char ByteAt(std::string_view line, std::size_t i) {
  return i < line.size() ? static_cast<unsigned char>(line[i]) : 0;
}

// Calls on_kanji(key) for every kanji of the headword after its first
// character, listed or not, in order.
template <typename OnKanji>
[[gnu::always_inline]] inline void WalkHeadwordKanji(std::string_view line,
                                                     OnKanji&& on_kanji) {
  for (std::size_t i = 2; i < line.size(); i += 2) {
    unsigned char b1 = static_cast<unsigned char>(line[i]);
    if (b1 <= kKeyThreshold) break;
    if (b1 >= kFirstKanjiByte) on_kanji(KanjiIndex(b1, ByteAt(line, i + 1)));
  }
}

// KanjiLeadTable: for every key, the offset of the first line whose
// headword begins with that kanji. Whether a key was recorded is kept apart
// from its value, so a line at offset 0 is a Lead like any other.
class KanjiLeadTable {
 public:
  KanjiLeadTable();

  // Records `offset` for `key` unless one was recorded before. Keys outside
  // 0 to 6398 are ignored.
  void Record(int key, std::uint32_t offset);

  // Takes, for every key not recorded here, what `later` recorded: the
  // table of the next slice of the dictionary.
  void TakeUnrecorded(const KanjiLeadTable& later);

  // After the scan: key 6399 gets the dictionary length, and every key not
  // recorded takes the value of the key above it.
  void Complete(std::uint32_t dictionary_length);

  std::uint32_t lead(int key) const { return lead_[key]; }

 private:
  std::uint32_t lead_[kKanjiRecords];
  bool recorded_[kKanjiRecords];
};

// The Leads of a dictionary of `bytes` bytes scanned in `n` consecutive
// slices (at least one), leads(i) the table of slice i: each kanji's from
// the first slice that recorded it, then completed.
template <typename LeadsAt>
KanjiLeadTable JoinLeads(std::size_t n, LeadsAt&& leads, std::uint32_t bytes) {
  KanjiLeadTable joined = leads(0);
  for (std::size_t i = 1; i < n; ++i) joined.TakeUnrecorded(leads(i));
  joined.Complete(bytes);
  return joined;
}

}  // namespace format

#endif  // FORMAT_KANJI_KEYS_H_
