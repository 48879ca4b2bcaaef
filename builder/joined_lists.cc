/*
 * Joins the bucket lists of the scan's slices into one contiguous block. Plan() sums the slice
 * sizes into bucket starts and maps the block only if the budget rule holds. ShareStart() cuts the
 * buckets into ranges that Copy() can fill, and List() returns views into the block, so a bucket
 * must be copied before it is listed.
 */
#include "builder/joined_lists.h"

#include <algorithm>
#include <limits>

namespace builder {

void JoinedLists::Plan(const std::vector<SliceScan>& slices,
                       const StoreSettings& settings, std::size_t budget) {
  for (const SliceScan& s : slices) {
    if (s.refused || s.logging) return;
  }
  const std::size_t buckets = static_cast<std::size_t>(settings.bucket_count);
  starts_.assign(buckets + 1, 0);
  // The budget rule weighs the buckets that the one-thread scan spills.
  std::size_t all = 0, taken = 0, largest = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    std::size_t bytes = 0;
    for (const SliceScan& s : slices) bytes += s.sizes[b];
    all += bytes;
    if (b < static_cast<std::size_t>(settings.buckets_taken)) {
      taken += bytes;
      largest = std::max(largest, bytes);
    }
    // Starts are kept in 32 bits, so the total is checked before the cast; returning here leaves
    // fits() false.
    if (all > std::numeric_limits<std::uint32_t>::max()) return;
    starts_[b + 1] = static_cast<std::uint32_t>(all);
  }
  if (taken + largest > budget) return;
  // Every byte of it is written: in huge pages from half of one.
  if (!block_.Map(all, true)) return;
  fits_ = true;
  if (when_planned_) when_planned_();
}

int JoinedLists::ShareStart(std::size_t k, std::size_t n) const {
  const int buckets = static_cast<int>(starts_.size()) - 1;
  if (k >= n) return buckets;
  // With starts_ {0, 30, 60, 90} and n = 2, share 1 aims at byte 45 and begins at bucket 2, the
  // first start not below it.
  const std::uint64_t at = std::uint64_t{starts_.back()} * k / n;
  return static_cast<int>(
      std::lower_bound(starts_.begin(), starts_.begin() + buckets, at) -
      starts_.begin());
}

void JoinedLists::Copy(const std::vector<SliceScan>& slices, int from, int to) {
  for (int b = from; b < to; ++b) {
    std::uint8_t* out = block_.data() + starts_[static_cast<std::size_t>(b)];
    for (const SliceScan& s : slices) out = s.store->CopyList(b, out);
  }
}

base::Status JoinedLists::List(int bucket,
                               std::span<const std::uint8_t>* list) {
  const std::size_t b = static_cast<std::size_t>(bucket);
  *list = std::span<const std::uint8_t>(block_.data() + starts_[b],
                                        starts_[b + 1] - starts_[b]);
  return base::Status::Ok();
}

}  // namespace builder
