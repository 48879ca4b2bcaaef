// The spills of a one-thread scan, found from the adds that the slices of
// a parallel scan logged (SliceScan::log): where each comes, the run files
// it writes, the lists left in the store at the end, and the console of
// the scan. The store's budget rule needs only each bucket's size and last
// offset, so the replay costs a fraction of the adds themselves.
#ifndef BUILDER_LOGGED_SPILLS_H_
#define BUILDER_LOGGED_SPILLS_H_

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "builder/bucket_store.h"
#include "builder/list_source.h"
#include "builder/run_files.h"
#include "builder/slice_scan.h"

namespace builder {

class LoggedSpills : public ListSource {
 public:
  // Replays the budget rule of a store of `settings` and `budget` over the
  // logged adds of `slices`, in order. False when the one-thread scan
  // would stop on a failure: an add refused in an empty store, or too many
  // run files. The slices' logs are read until the last list is taken: they
  // must outlive the plan.
  bool Plan(const std::vector<SliceScan>& slices, const StoreSettings& settings,
            std::size_t budget);
  // Writes the run files of the spills, each made new, with nothing
  // printed, a few threads at once, and takes them for the join; finds
  // meanwhile the lists that the store holds at the end of the dictionary.
  // False when a file cannot be made or written: those made are removed
  // again.
  bool WriteRuns(RunSet& runs);
  // The lists the store holds at the end, in one pass as StoreLists gives
  // them, once WriteRuns() has found them.
  ListSource& left();
  // The lists of the join, as the run files and the last spill give them.
  base::Status List(int bucket, std::span<const std::uint8_t>* list) override;
  bool joining() const override { return true; }
  // The progress lines of the scan of `dict`, with what each spill prints
  // after the line of the piece where it came.
  void WriteProgress(std::string_view dict,
                     const std::vector<SliceScan>& slices, RunSet& runs,
                     base::Console& console) const;

 private:
  // Calls f(add) for the adds numbered [from, to) in scan order.
  template <typename F>
  void ForAdds(std::size_t from, std::size_t to, F f) const;
  // A run's lists: bucket b's from starts[b] to starts[b + 1] in bytes.
  struct Run {
    std::vector<std::uint32_t> starts;
    std::vector<std::uint8_t> bytes;
  };
  struct LastRun : ListSource {
    base::Status List(int bucket, std::span<const std::uint8_t>* list) override;
    bool joining() const override { return false; }
    const Run* run = nullptr;
  };
  // Finds the lists of run r, and writes its file but for the last run.
  bool WriteRun(std::size_t r, const RunSet& runs, bool* made);
  // The add numbered `g`.
  const LoggedAdd& At(std::size_t g, std::size_t* part) const;

  StoreSettings settings_{};
  // The slices' heads and logs in scan order, part 2i + 1 being slice i's
  // log, and where each begins in the numbering of the adds.
  std::vector<std::span<const LoggedAdd>> parts_;
  std::vector<std::size_t> part_starts_;
  std::size_t adds_ = 0;
  // The refused add that each spill comes before.
  std::vector<std::size_t> spills_;
  std::vector<Run> runs_;  // those of the spills, then the store's
  LastRun last_;
  std::vector<std::uint8_t> joined_;
};

}  // namespace builder

#endif  // BUILDER_LOGGED_SPILLS_H_
