// The parallel scan of a dictionary: the same per-line code as the
// one-thread scan, run on consecutive slices of the dictionary in memory,
// each into a store and counts of its own.
//
// Every list is in dictionary order and a line lies in one slice, so the
// lists of the slices put one after the other are the lists of the whole,
// never with a repeat. Each slice begins at a line start, so the pieces of
// a long line stay together, and the result is the one-thread result
// whenever the one-thread scan would not have spilled. The caller checks
// that (FitsWithoutSpill) and otherwise runs the one-thread scan.
#ifndef STORE_PARALLEL_SCAN_H_
#define STORE_PARALLEL_SCAN_H_

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/bucket_store.h"
#include "store/console.h"
#include "store/guarded_map.h"
#include "store/list_source.h"
#include "store/slice_store.h"
#include "store/status.h"

namespace store {

// The least size of a slice, set at build time; tests build a tiny one so
// that slices of a line or two meet every edge.
#ifndef SCAN_CHUNK_BYTES
#define SCAN_CHUNK_BYTES 262144
#endif
inline constexpr std::size_t kScanChunkBytes = SCAN_CHUNK_BYTES;

inline constexpr int kMaxScanThreads = 16;

// The number of scan threads: INDEX_THREADS, a number from 1 up, or when it
// is unset or empty the number of cores, at most 16. Anything else is an
// error, worded with the program's `prefix`.
Status ScanThreads(const char* prefix, int* threads);

// The dictionary in memory once, mapped and read in at once.
class WholeDictionary {
 public:
  // A regular file of at most kMaxDictionaryBytes. False for anything else
  // (a pipe, a file that cannot be mapped): the one-thread scan then reads
  // it and says what is wrong.
  bool Read(const std::string& path);
  std::string_view bytes() const { return map_.bytes(); }
  // The file shrank while it was read: the scan is void.
  bool changed() const { return map_.damaged(); }

 private:
  GuardedMap map_;
};

struct SliceScan;

// The slices of `dict` for `threads` threads: at least `least_bytes` each
// (but the last), cut at line starts. None when fewer than two would do.
std::vector<SliceScan> MakeSlices(std::string_view dict, int threads,
                                  std::size_t least_bytes);

// One slice's share of the scan. Its thread changes it at every line: no
// cache line holds two, or the lines would bounce between the cores.
struct alignas(64) SliceScan {
  std::size_t begin = 0, end = 0;  // the bytes of the dictionary it scans
  // Its store while it scans; afterwards the lists of its buckets back to
  // back, bucket b's from ends[b - 1] (0 for bucket 0) to ends[b].
  std::unique_ptr<SliceStore> store;
  std::vector<std::uint8_t> lists;
  std::vector<std::uint32_t> ends;
  // The keys each line piece counted for, as the progress line shows them.
  std::vector<std::uint16_t> keys;
  bool refused = false;  // its store refused an add: the budget is reached
  // Its progress lines, as the one-thread scan prints them for its lines.
  std::unique_ptr<char[]> progress;
  std::size_t progress_bytes = 0;

  std::span<const std::uint8_t> List(int bucket) const;

  // Called once a piece: false (and refused) once the slices together hold
  // more than the budget, so that a scan that cannot hold stops early.
  bool WithinBudget() {
    if (++pieces_ % kPiecesPerCheck != 0) return !refused;
    const std::size_t held = store->held();
    const std::size_t all =
        all_held_->fetch_add(held - published_) + (held - published_);
    published_ = held;
    if (all > budget_) refused = true;
    return !refused;
  }

 private:
  friend void RunSlices(std::vector<SliceScan>&, const StoreSettings&,
                        std::size_t, const std::function<void(SliceScan&)>&,
                        const std::function<void(std::size_t)>&);
  static constexpr unsigned kPiecesPerCheck = 1024;
  std::atomic<std::size_t>* all_held_ = nullptr;
  std::size_t budget_ = 0;
  std::size_t published_ = 0;
  unsigned pieces_ = 0;
};

// Runs scan(slice) for all slices at once, one thread each: each makes its
// store, scans into it, calls scanned(i) when given (i: the slice's
// number), lays its lists out back to back, and formats its progress lines
// once the slices before it have counted their keys.
void RunSlices(std::vector<SliceScan>& slices, const StoreSettings& settings,
               std::size_t budget, const std::function<void(SliceScan&)>& scan,
               const std::function<void(std::size_t)>& scanned = {});

// Whether the one-thread scan with `budget` would never have spilled: the
// bytes of all lists plus the largest list fit, and no slice was refused.
bool FitsWithoutSpill(const std::vector<SliceScan>& slices, int buckets,
                      std::size_t budget);

// The progress lines of the whole scan, as the one-thread scan prints them:
// the slices' lines in order.
void WriteProgress(const std::vector<SliceScan>& slices, Console& console);

// A task run on a thread of its own while the caller goes on, joined by
// Join() or at the latest by the destructor. When no thread can be started
// the task runs in Join().
class SideTask {
 public:
  explicit SideTask(std::function<void()> task);
  ~SideTask();
  SideTask(const SideTask&) = delete;
  SideTask& operator=(const SideTask&) = delete;
  void Join();

 private:
  static void* Run(void* self);
  std::function<void()> task_;
  pthread_t thread_{};
  bool running_ = false;
};

// Bucket i's list: the slices' lists of bucket i, one after the other.
class SliceLists : public ListSource {
 public:
  explicit SliceLists(const std::vector<SliceScan>& slices) : slices_(slices) {}
  Status List(int bucket, std::span<const std::uint8_t>* list) override;
  bool joining() const override { return false; }

 private:
  const std::vector<SliceScan>& slices_;
  std::vector<std::uint8_t> joined_;
};

}  // namespace store

#endif  // STORE_PARALLEL_SCAN_H_
