/*
 * Joins the kana runs of the parallel slices and writes their group files on a side thread.
 * MakeFilesAhead() makes files for closed runs as slice bits arrive, then sets its flag. The task
 * begun by Start() waits for that flag, joins the runs and publishes the outcome through written_.
 * It then waits on decided_ before removing files, so Decide() must come before Finish(), which
 * joins the task.
 */
#include "kantix/kana_join.h"

#include <array>
#include <cstdio>

namespace kantix {

namespace {

// The kana runs of all slices, as the one-thread scan finds them, written
// to the group files in the order they end. The run open at the end of the
// dictionary is left in progress.
base::Status JoinKanaRuns(const std::vector<JapaneseSlice>& slices,
                          KanaGroupFiles& kana) {
  std::array<std::size_t, format::kKanaGroups> runs{};
  for (const JapaneseSlice& slice : slices) {
    for (std::size_t g = 0; g < runs.size(); ++g)
      runs[g] += slice.kana.runs_of_group[g];
  }
  kana.ReserveRecords(runs);
  format::KanaRun open;
  base::Status s = format::JoinSliceRuns(
      slices.size(),
      [&](std::size_t i) -> const format::SliceKanaRuns& {
        return slices[i].kana;
      },
      [&](const format::KanaRun& run) { return kana.CloseKanaRun(run); },
      &open);
  if (!s.ok()) return s;
  if (open.group >= 0) kana.Resume(open);
  return kana.CloseGroupFilesBut(open.group);
}

}  // namespace

void MakeFilesAhead(const std::vector<JapaneseSlice>& slices,
                    std::atomic<std::uint32_t>& scanned, GroupFilesAhead& ahead,
                    std::atomic<bool>& done) {
  static_assert(base::kMaxScanThreads < 32);
  // One bit per slice: 3 slices give 7. The shift is defined only for fewer than 32 slices.
  const std::uint32_t all = (std::uint32_t{1} << slices.size()) - 1;
  for (std::uint32_t seen = 0; seen != all;) {
    const std::uint32_t now = scanned.load(std::memory_order_acquire);
    if (now == seen) {
      scanned.wait(now, std::memory_order_acquire);
      continue;
    }
    for (std::size_t i = 0; i < slices.size(); ++i) {
      // Takes only slices that are new since the last pass: with seen 1 and now 5, only slice 2.
      if (((now & ~seen) >> i & 1) == 0) continue;
      const format::SliceKanaRuns& kana = slices[i].kana;
      for (std::size_t r = 0; r < kana.closed(); ++r)
        ahead.Make(kana.runs[r].group);
    }
    seen = now;
  }
  done.store(true, std::memory_order_release);
  done.notify_all();
}

void KanaJoin::Start(const std::vector<JapaneseSlice>& slices) {
  task_.emplace([this, &slices] {
    ahead_done_.wait(false, std::memory_order_acquire);
    joined_ = JoinKanaRuns(slices, kana_);
    std::vector<std::string> closed;
    if (joined_.ok()) closed = kana_.TakeClosedFiles();
    // The release store comes after joined_ is set and the closed files are taken, so a thread
    // that sees true in Written() also sees the outcome.
    written_.store(true, std::memory_order_release);
    written_.notify_all();
    if (!joined_.ok()) return;
    decided_.wait(0, std::memory_order_acquire);
    if (decided_.load(std::memory_order_acquire) != 1) return;
    for (const std::string& name : closed) std::remove(name.c_str());
  });
}

void KanaJoin::Decide(bool holds) {
  decided_.store(holds ? 1 : 2, std::memory_order_release);
  decided_.notify_all();
}

bool KanaJoin::Written() {
  // Without a task nothing would ever set written_, and the wait below would not end.
  if (!task_) return false;
  written_.wait(false, std::memory_order_acquire);
  return joined_.ok();
}

void KanaJoin::Finish() {
  if (task_) task_->Join();
}

void KanaJoin::Finish(const base::Status& built) {
  Finish();
  if (!built.ok()) kana_.PutBackClosedFiles();
}

}  // namespace kantix
