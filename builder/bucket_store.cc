#include "builder/bucket_store.h"

#include <cstdlib>

#include "base/coding.h"

namespace builder {

BucketStore::BucketStore(const StoreSettings& settings, std::size_t budget,
                         std::size_t first_block)
    : settings_(settings),
      budget_(budget),
      first_block_(first_block),
      buckets_(static_cast<std::size_t>(settings.bucket_count)) {}

BucketStore::~BucketStore() {
  for (Bucket& b : buckets_) std::free(b.data);
}

// The drivers add offsets in ascending order, so a new offset is almost
// always above the largest one: one comparison. Only an offset at or below
// it needs the walk, which keeps the result right for any order.
bool BucketStore::Contains(const Bucket& b, std::uint32_t offset) const {
  if (b.size == 0 || offset > b.max) return false;
  if (base::DecodeFixed24(b.data + b.size - 3) == offset) return true;
  for (std::uint32_t i = 0; i + 3 < b.size; i += 3) {
    if (base::DecodeFixed24(b.data + i) == offset) return true;
  }
  return false;
}

int BucketStore::AddSlow(Bucket& b, std::uint32_t offset) {
  if (Contains(b, offset)) {
    if (!settings_.duplicate_takes_block) return 0;
    // The list is copied into a fresh block of the same size: it must fit
    // beside the old one.
    return held_ + b.size > budget_ ? -1 : 0;
  }
  std::size_t new_size = std::size_t{b.size} + 3;
  if (held_ + new_size > budget_) return -1;
  if (new_size > b.capacity) {
    std::size_t capacity =
        b.capacity == 0 ? first_block_ : std::size_t{b.capacity} * 2;
    void* grown = std::realloc(b.data, capacity);
    if (grown == nullptr) return -1;
    b.data = static_cast<std::uint8_t*>(grown);
    b.capacity = static_cast<std::uint32_t>(capacity);
  }
  base::EncodeFixed24(b.data + b.size, offset);
  b.size = static_cast<std::uint32_t>(new_size);
  if (offset > b.max) b.max = offset;
  held_ += 3;
  return 0;
}

std::span<const std::uint8_t> BucketStore::List(int bucket) const {
  const Bucket& b = buckets_[static_cast<std::size_t>(bucket)];
  return {b.data, b.size};
}

void BucketStore::Clear() {
  for (int i = 0; i < settings_.buckets_taken; ++i) {
    Bucket& b = buckets_[static_cast<std::size_t>(i)];
    held_ -= b.size;
    std::free(b.data);
    b = Bucket();
  }
}

}  // namespace builder
