// One slice's share of a parallel scan: the bytes it scans, the store its
// keys go to, and what it counted, kept until the slices are joined.
#ifndef BUILDER_SLICE_SCAN_H_
#define BUILDER_SLICE_SCAN_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "builder/mapped_block.h"
#include "builder/slice_store.h"

namespace builder {

// An add of a scan, kept in the order of the scan where the lists of all
// slices would not fit in the budget.
struct LoggedAdd {
  std::uint32_t offset;
  std::int32_t key;
};

// Its thread changes it at every line: no cache line holds two, or the
// lines would bounce between the cores.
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

  // Where the scan of the slice stops: its end, or, relogging, the piece
  // where logging began.
  std::size_t scan_end() const { return relogging ? logged_from : end; }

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
  friend class SliceRunner;
  static constexpr unsigned kPiecesPerCheck = 1024;
  std::atomic<std::size_t>* all_held_ = nullptr;
  std::size_t budget_ = 0;
  std::size_t published_ = 0;
  unsigned pieces_ = 0;
};

// The slices of `dict` for `threads` threads: at least `least_bytes` each
// (but the last), cut at line starts. None when fewer than two would do.
std::vector<SliceScan> MakeSlices(std::string_view dict, int threads,
                                  std::size_t least_bytes);

}  // namespace builder

#endif  // BUILDER_SLICE_SCAN_H_
