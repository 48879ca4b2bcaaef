// Kana reading groups: the stretches of the dictionary whose lines begin
// their headword or their reading with the same kana.
//
// A text begins with a kana key when its first byte is 0xA4 (hiragana) or
// 0xA5 (katakana) and its second is 0xA1 or above; the key's group is the
// second byte less 0xA1 (0 to 94), so a hiragana and the katakana of the same
// cell share a group. A kana run is a longest series of consecutive keys of
// one group, in scan order; a text without a key neither starts nor ends one.
//
// A finished run is a 6-byte record, in its group's file "EdicKana.%03d"
// while the index is built and in the kana section of the index after:
//
//   offset  size  field
//   0       3     Start: offset of the run's first line (DictOffset24)
//   3       3     End: offset of the run's last line, plus 2
//
// The lines that begin in [Start, End) are exactly the run's lines.
#ifndef FORMAT_KANA_RUNS_H_
#define FORMAT_KANA_RUNS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/coding.h"
#include "base/status.h"
#include "format/japanese_index.h"

namespace format {

// The group of a text that begins with b1 b2, or -1 when it has no key.
inline int KanaGroup(unsigned char b1, unsigned char b2) {
  if ((b1 != 0xA4 && b1 != 0xA5) || b2 < 0xA1) return -1;
  return b2 - 0xA1;
}

// A finished kana run: the group, Start and End of its record.
struct KanaRun {
  int group;
  std::uint32_t start;
  std::uint32_t end;
};

// The record of `run` at `record` (kKanaRecordBytes).
inline void EncodeKanaRecord(std::uint8_t* record, const KanaRun& run) {
  base::EncodeFixed24(record, run.start);
  base::EncodeFixed24(record + 3, run.end);
}

// The kana run in progress, fed key by key in scan order.
class KanaRunTracker {
 public:
  // Takes the text b1 b2 of a line at `line_offset`. True, with the run in
  // *finished, when it ends the run in progress.
  bool Note(unsigned char b1, unsigned char b2, std::uint32_t line_offset,
            KanaRun* finished);
  // True, with the run in *finished, when a run was in progress; afterwards
  // none is.
  bool Finish(KanaRun* finished);
  // Makes `run` the run in progress, as if its keys had been noted.
  void Resume(const KanaRun& run) { current_ = run; }

 private:
  KanaRun current_{-1, 0, 0};
};

// The kana runs of one slice of a scan (consecutive lines), in the order
// they end: the run still in progress at the slice's end, when there is
// one, last.
struct SliceKanaRuns {
  KanaRunTracker tracker;
  std::vector<KanaRun> runs;
  bool open_at_end = false;  // runs.back() is still in progress
  // The runs of each group: a join of the slices has at most their sum.
  std::array<std::uint32_t, kKanaGroups> runs_of_group{};

  void Note(unsigned char b1, unsigned char b2, std::uint32_t line_offset) {
    KanaRun finished;
    if (tracker.Note(b1, b2, line_offset, &finished)) Add(finished);
  }
  // At the slice's end.
  void Finish() {
    KanaRun open;
    if (tracker.Finish(&open)) {
      Add(open);
      open_at_end = true;
    }
  }
  void Add(const KanaRun& run) {
    runs.push_back(run);
    ++runs_of_group[static_cast<std::size_t>(run.group)];
  }
  // The runs that end inside the slice: all but one still in progress.
  std::size_t closed() const { return runs.size() - (open_at_end ? 1 : 0); }
};

// The runs of `n` consecutive slices (slice(i) the i-th) as one scan of
// them all finds them: close(run) for every finished run, in the order
// they end, until one fails. A run in progress at the end of a slice goes
// on into the next when that one's first run is of its group. The run in
// progress at the end of the last slice is left in *open (group -1 when
// there is none). A template, so that `close`, called for each of the tens
// of thousands of runs of a dictionary, is inlined.
template <typename SliceAt, typename Close>
base::Status JoinSliceRuns(std::size_t n, SliceAt&& slice, Close&& close,
                           KanaRun* open) {
  KanaRun carry{-1, 0, 0};
  *open = carry;
  for (std::size_t i = 0; i < n; ++i) {
    const SliceKanaRuns& runs = slice(i);
    if (runs.runs.empty()) continue;
    std::size_t r = 0;
    if (carry.group >= 0) {
      if (runs.runs.front().group == carry.group) {
        // The carried run goes on: it ends where this slice's first does.
        KanaRun joined = runs.runs.front();
        joined.start = carry.start;
        carry = {-1, 0, 0};
        if (runs.runs.size() == 1 && runs.open_at_end) {
          carry = joined;
          continue;
        }
        base::Status s = close(joined);
        if (!s.ok()) return s;
        r = 1;
      } else {
        base::Status s = close(carry);
        if (!s.ok()) return s;
        carry = {-1, 0, 0};
      }
    }
    for (; r < runs.closed(); ++r) {
      base::Status s = close(runs.runs[r]);
      if (!s.ok()) return s;
    }
    if (runs.open_at_end) carry = runs.runs.back();
  }
  *open = carry;
  return base::Status::Ok();
}

}  // namespace format

#endif  // FORMAT_KANA_RUNS_H_
