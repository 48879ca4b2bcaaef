// The kana side of KANTIX's parallel build: the slices' kana runs joined as
// the one-thread scan finds them, and their group files written while the
// kanji section is laid out and the index written.
#ifndef KANTIX_KANA_JOIN_H_
#define KANTIX_KANA_JOIN_H_

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "base/threads.h"
#include "format/kana_runs.h"
#include "format/kanji_keys.h"
#include "kantix/kana_group_files.h"

namespace kantix {

// What one slice of the parallel scan keeps besides its store: its Leads
// and its kana runs in the order they end, the one still open at the
// slice's end last. Its own cache lines, as a SliceScan.
struct alignas(64) JapaneseSlice {
  format::KanjiLeadTable leads;
  format::SliceKanaRuns kana;
};

// Makes ahead the group files of the runs that each slice closes, slice by
// slice as they finish their scans: bit i of `scanned` is set once slice i
// has. The run still open at a slice's end may go on into the next slice;
// its group is left to the join. Sets `done` at the end.
void MakeFilesAhead(const std::vector<JapaneseSlice>& slices,
                    std::atomic<std::uint32_t>& scanned, GroupFilesAhead& ahead,
                    std::atomic<bool>& done);

// On a thread of its own from the moment the lists are known to fit (while
// they are copied and the kanji section is laid out) or to be logged: the
// runs joined and the group files written (it waits for the files made
// ahead, which it takes), and then, once the scan is known to hold
// (Decide()), the files that no record reaches any more removed, while the
// index is written.
class KanaJoin {
 public:
  KanaGroupFiles& kana() { return kana_; }
  bool started() const { return task_.has_value(); }
  // Set once the files made ahead are all made: the join waits for it.
  std::atomic<bool>& ahead_done() { return ahead_done_; }

  void Start(const std::vector<JapaneseSlice>& slices);
  // Called once the scan is done, whether or not the join was begun.
  void Decide(bool holds);
  // Whether the runs are joined and their files written.
  bool Written();
  // Once the files it removes are gone.
  void Finish();
  // The same at the end of a build whose outcome is `built`: where the
  // index failed, the group files stay on disk, as they are written again.
  void Finish(const base::Status& built);

 private:
  KanaGroupFiles kana_{KanaGroupFiles::Records::kMemory};
  std::atomic<bool> ahead_done_{false};
  std::atomic<bool> written_{false};
  std::atomic<int> decided_{0};  // 1: the parallel build holds; 2: it does not
  base::Status joined_ = base::Status::Ok();
  std::optional<base::SideTask> task_;
};

}  // namespace kantix

#endif  // KANTIX_KANA_JOIN_H_
