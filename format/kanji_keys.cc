/*
 * Keeps the first offset seen per kanji key: Record during the scan, TakeUnrecorded in slice
 * order, Complete last.
 */
#include "format/kanji_keys.h"

namespace format {

KanjiLeadTable::KanjiLeadTable() : lead_(), recorded_() {}

void KanjiLeadTable::Record(int key, std::uint32_t offset) {
  if (!IsListedKanji(key) || recorded_[key]) return;
  lead_[key] = offset;
  recorded_[key] = true;
}

void KanjiLeadTable::TakeUnrecorded(const KanjiLeadTable& later) {
  for (int k = 0; k < kKanjiRecords; ++k) {
    if (recorded_[k] || !later.recorded_[k]) continue;
    lead_[k] = later.lead_[k];
    recorded_[k] = true;
  }
}

void KanjiLeadTable::Complete(std::uint32_t dictionary_length) {
  lead_[kEndSlot] = dictionary_length;
  // Runs downward so gaps chain: if only key 5 was recorded, 4 to 0 copy it and 6398 to 6 get the
  // dictionary length.
  for (int k = kEndSlot - 1; k >= 0; --k) {
    if (!recorded_[k]) lead_[k] = lead_[k + 1];
  }
}

}  // namespace format
