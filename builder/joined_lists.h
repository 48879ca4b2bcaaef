// The lists of all slices of a parallel scan in one block, as the writer
// reads them: each bucket's list is the slices' lists of the bucket one
// after the other, and the buckets follow one another.
#ifndef BUILDER_JOINED_LISTS_H_
#define BUILDER_JOINED_LISTS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "base/status.h"
#include "builder/bucket_store.h"
#include "builder/list_source.h"
#include "builder/mapped_block.h"
#include "builder/slice_scan.h"

namespace builder {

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
  base::Status List(int bucket, std::span<const std::uint8_t>* list) override;
  bool joining() const override { return false; }

 private:
  friend class SliceRunner;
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

}  // namespace builder

#endif  // BUILDER_JOINED_LISTS_H_
