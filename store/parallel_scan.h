// The parallel scan of a dictionary: the same per-line code as the
// one-thread scan, run on consecutive slices of the dictionary in memory,
// each into a store and counts of its own.
//
// Every list is in dictionary order and a line lies in one slice, so the
// lists of the slices put one after the other are the lists of the whole,
// never with a repeat. Each slice begins at a line start, so the pieces of
// a long line stay together, and the result is the one-thread result
// whenever the one-thread scan would not have spilled. The caller checks
// that (JoinedLists::fits()) and otherwise runs the one-thread scan.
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
#include <utility>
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

// The dictionary in memory once, mapped. Each scan thread reads in the
// pages of its own slice as it comes to them: read in at once, by one
// thread, they would hold up every thread's start.
class WholeDictionary {
 public:
  // A regular file of at most kMaxDictionaryBytes. False for anything else
  // (a pipe, a file that cannot be mapped): the one-thread scan then reads
  // it and says what is wrong.
  bool Read(const std::string& path);
  std::string_view bytes() const { return map_.bytes(); }
  // The file shrank while it was read: the scan is void.
  bool changed() const { return map_.damaged(); }
  // Lets the bytes go once the scan is done with them: unmapping 16 MiB
  // takes a millisecond, best spent on another thread (ReleaseScan()), or
  // shared out: DropPages() lets go of those of a slice first.
  void Release() { map_.Unmap(); }
  void DropPages(std::size_t begin, std::size_t end) {
    map_.DropPages(begin, end);
  }

 private:
  GuardedMap map_;
};

struct SliceScan;
class JoinedLists;

// Memory written once, whole: with `huge`, a mapping of its own in huge
// pages where the system has them (each 4 KiB page written is a fault of
// its own), else from the allocator.
class MappedBlock {
 public:
  MappedBlock() = default;
  ~MappedBlock();
  MappedBlock(MappedBlock&& other) noexcept { *this = std::move(other); }
  MappedBlock& operator=(MappedBlock&& other) noexcept;

  // Maps `bytes` (at least one) in place of what it held; false, holding
  // nothing, when it cannot.
  bool Map(std::size_t bytes, bool huge);
  std::uint8_t* data() const { return data_; }

 private:
  void Unmap();
  std::unique_ptr<std::uint8_t[]> small_;
  void* map_ = nullptr;
  std::size_t mapped_ = 0;
  std::uint8_t* data_ = nullptr;
};

// The slices of `dict` for `threads` threads: at least `least_bytes` each
// (but the last), cut at line starts. None when fewer than two would do.
std::vector<SliceScan> MakeSlices(std::string_view dict, int threads,
                                  std::size_t least_bytes);

// An add of a scan, kept in the order of the scan where the lists of all
// slices would not fit in the budget.
struct LoggedAdd {
  std::uint32_t offset;
  std::int32_t key;
};

// One slice's share of the scan. Its thread changes it at every line: no
// cache line holds two, or the lines would bounce between the cores.
struct alignas(64) SliceScan {
  std::size_t begin = 0, end = 0;  // the bytes of the dictionary it scans
  // Its store, until its lists are joined to those of the other slices, and
  // the bytes of each bucket's list in it.
  std::unique_ptr<SliceStore> store;
  std::unique_ptr<std::uint32_t[]> sizes;
  // The keys each line piece counted for, as the progress line shows them.
  std::vector<std::uint16_t> keys;
  bool refused = false;  // its store refused an add: the budget is reached
  // Its progress lines, as the one-thread scan prints them for its lines.
  MappedBlock progress;
  std::size_t progress_room = 0;  // bytes it has room for
  std::size_t progress_bytes = 0;

  // Once the slices together hold more than the budget, the one-thread
  // scan would spill: from the piece at `logged_from` on, the adds are
  // logged in order rather than stored. Once every slice is scanned, each
  // logs those before it in a second pass (`relogging`, adds only, into
  // `head`), and the adds of the whole scan are the slices' heads and logs
  // one after the other.
  bool logging = false;
  bool relogging = false;
  std::size_t logged_from = 0;
  std::vector<LoggedAdd> head, log;

  // Called once a piece, at `at`: false when the scan is to stop (its
  // store refused an add). Once the slices together hold more than the
  // budget, it begins to log.
  bool WithinBudget(std::size_t at) {
    if (logging || ++pieces_ % kPiecesPerCheck != 0) return !refused;
    const std::size_t held = store->held();
    const std::size_t all =
        all_held_->fetch_add(held - published_) + (held - published_);
    published_ = held;
    if (all > budget_) {
      logging = true;
      logged_from = at;
    }
    return !refused;
  }
  // The add of key `key` for the line piece at `offset`: to the store, or
  // to the log. False when the store refused it.
  bool Add(int key, std::uint32_t offset) {
    if (logging) {
      (relogging ? head : log).push_back({offset, key});
      return true;
    }
    if (store->AddOffset(key, offset) == 0) return true;
    refused = true;
    return false;
  }

 private:
  friend void RunSlices(std::vector<SliceScan>&, const StoreSettings&,
                        std::size_t, const std::function<void(SliceScan&)>&,
                        JoinedLists&, WholeDictionary&,
                        const std::function<void(std::size_t)>&);
  static constexpr unsigned kPiecesPerCheck = 1024;
  std::atomic<std::size_t>* all_held_ = nullptr;
  std::size_t budget_ = 0;
  std::size_t published_ = 0;
  unsigned pieces_ = 0;
};

// The lists of all slices in one block, as the writer reads them: each
// bucket's list is the slices' lists of the bucket one after the other, and
// the buckets follow one another.
class JoinedLists : public ListSource {
 public:
  JoinedLists() = default;
  JoinedLists(const JoinedLists&) = delete;
  JoinedLists& operator=(const JoinedLists&) = delete;

  // Whether the one-thread scan would never have spilled, and so the lists
  // are here: no slice was refused, and the bytes of all lists plus the
  // largest list fit in the budget.
  bool fits() const { return fits_; }
  // Whether, instead, the slices logged all their adds: their lists do not
  // fit, none was refused, and all ran at once.
  bool logged() const { return logged_; }
  // The bytes of all lists.
  std::size_t bytes() const { return starts_.empty() ? 0 : starts_.back(); }
  // Calls `f` as soon as the lists are known to fit (fits() will be true),
  // on the thread that found it, while the lists are still copied.
  void WhenPlanned(std::function<void()> f) { when_planned_ = std::move(f); }
  Status List(int bucket, std::span<const std::uint8_t>* list) override;
  bool joining() const override { return false; }

 private:
  friend void RunSlices(std::vector<SliceScan>&, const StoreSettings&,
                        std::size_t, const std::function<void(SliceScan&)>&,
                        JoinedLists&, WholeDictionary&,
                        const std::function<void(std::size_t)>&);
  // Plans the block from the slices' sizes, or leaves fits() false.
  void Plan(const std::vector<SliceScan>& slices, const StoreSettings& settings,
            std::size_t budget);
  // Copies the slices' lists of buckets [from, to) into the block.
  void Copy(const std::vector<SliceScan>& slices, int from, int to);
  // The first bucket of share k of n, the shares about equal in bytes.
  int ShareStart(std::size_t k, std::size_t n) const;

  std::function<void()> when_planned_;
  MappedBlock block_;
  bool fits_ = false;
  bool logged_ = false;
  // Bucket b's list is from starts_[b] to starts_[b + 1].
  std::vector<std::uint32_t> starts_;
};

// Runs scan(slice) for all slices of `whole` at once, one thread each: each
// makes its store, scans into it, calls scanned(i) when given (i: the
// slice's number), and formats its progress lines once the slices before it
// have counted their keys. Once all have scanned, the threads together copy
// their lists into `joined`, when the lists fit, and then each lets go of
// the pages of its slice of the dictionary. The stores stay for
// ReleaseScan(): the lists of any slice may be copied until the last share
// is done.
void RunSlices(std::vector<SliceScan>& slices, const StoreSettings& settings,
               std::size_t budget, const std::function<void(SliceScan&)>& scan,
               JoinedLists& joined, WholeDictionary& whole,
               const std::function<void(std::size_t)>& scanned = {});

// Frees the slices' stores and logs, which nothing needs once their lists
// are joined or spilled, and the dictionary: best on a thread of its own
// while the index is written.
void ReleaseScan(std::vector<SliceScan>& slices, WholeDictionary& whole);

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

}  // namespace store

#endif  // STORE_PARALLEL_SCAN_H_
