// The parallel scan of a dictionary: the same per-line code as the
// one-thread scan, run on consecutive slices of the dictionary in memory,
// each into a store and counts of its own (driver.h tells why the result is
// the one-thread scan's).
#ifndef BUILDER_PARALLEL_SCAN_H_
#define BUILDER_PARALLEL_SCAN_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/console.h"
#include "base/mapped_file.h"
#include "builder/bucket_store.h"
#include "builder/joined_lists.h"
#include "builder/slice_scan.h"

namespace builder {

// Runs scan(slice) for all slices of the dictionary `dict` at once, one
// thread each: each makes its store, scans into it, calls scanned(i) when
// given (i: the slice's number), and formats its progress lines once the
// slices before it have counted their keys. Once all have scanned, the
// threads together copy their lists into `joined`, when the lists fit, and
// then each lets go of the pages of its slice of the dictionary; where the
// lists do not fit, the slices log their adds. The stores stay for
// ReleaseScan(): the lists of any slice may be copied until the last share
// is done.
class SliceRunner {
 public:
  using Scan = std::function<void(SliceScan&)>;
  using Scanned = std::function<void(std::size_t)>;

  SliceRunner(const StoreSettings& settings, std::size_t budget)
      : settings_(settings), budget_(budget) {}

  // Returns the number of threads that scanned.
  std::size_t Run(std::vector<SliceScan>& slices, base::MappedFile& dict,
                  JoinedLists& joined, const Scan& scan,
                  const Scanned& scanned = {});

 private:
  // What each slice counted, published once it has scanned: a slice's
  // progress lines begin where the slices before it end.
  struct Count {
    std::int64_t entries = 0, lines = 0;
    bool refused = false;
    std::atomic<bool> ready{false};
  };

  // Maps what a slice needs before any thread starts.
  void Prepare(SliceScan& s, std::size_t dict_bytes);
  void RunSlice(std::size_t i, bool together);
  // Publishes what slice i counted.
  void Publish(std::size_t i);
  // Plans the joined block once the last slice is sized.
  void PlanJoin();
  // Formats slice i's progress lines once those before it have counted.
  void FormatProgress(std::size_t i);
  // Once all have scanned: relogs, copies shares of the lists, and lets
  // the slice's pages go.
  void JoinShares(SliceScan& s);

  const StoreSettings settings_;
  const std::size_t budget_;
  std::vector<SliceScan>* slices_ = nullptr;
  base::MappedFile* dict_ = nullptr;
  JoinedLists* joined_ = nullptr;
  const Scan* scan_ = nullptr;
  const Scanned* scanned_ = nullptr;
  std::atomic<std::size_t> all_held_{0};
  std::unique_ptr<Count[]> counts_;
  // The slices sized and the block planned, when the threads run together.
  std::atomic<std::size_t> sized_{0};
  std::atomic<bool> planned_{false};
  std::atomic<bool> lost_{false};  // a slice's progress lines had no memory
  std::size_t shares_ = 0;
  std::atomic<std::size_t> shares_taken_{0};
};

// Frees the slices' stores and logs, which nothing needs once their lists
// are joined or spilled, and the dictionary: best on a thread of its own
// while the index is written.
void ReleaseScan(std::vector<SliceScan>& slices, base::MappedFile& dict);

// The progress lines of the whole scan, as the one-thread scan prints them:
// the slices' lines in order.
void WriteProgress(const std::vector<SliceScan>& slices,
                   base::Console& console);

}  // namespace builder

#endif  // BUILDER_PARALLEL_SCAN_H_
