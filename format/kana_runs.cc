/*
 * Merges consecutive kana keys of one group into runs, handing each back when another group's key
 * or the end of the scan closes it.
 */
#include "format/kana_runs.h"

namespace format {

bool KanaRunTracker::Note(unsigned char b1, unsigned char b2,
                          std::uint32_t line_offset, KanaRun* finished) {
  int group = KanaGroup(b1, b2);
  if (group < 0) return false;
  if (group == current_.group) {
    current_.end = line_offset + 2;
    return false;
  }
  bool ended = current_.group >= 0;
  // Copied out before the new run overwrites it.
  if (ended) *finished = current_;
  current_ = {group, line_offset, line_offset + 2};
  return ended;
}

bool KanaRunTracker::Finish(KanaRun* finished) {
  if (current_.group < 0) return false;
  *finished = current_;
  current_.group = -1;
  return true;
}

}  // namespace format
