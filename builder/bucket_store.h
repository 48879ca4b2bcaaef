// BucketStore: for every key of an index, the list of dictionary line
// offsets that carry that key.
//
// A list is a sequence of 3-byte little-endian offsets (DictOffset24) in the
// order of addition, with no offset twice. The store keeps a byte budget: it
// counts each list as one block of exactly its size, 3 bytes an entry, and
// an add that needs a new block of s bytes fails when the bytes held by all
// blocks plus s exceed the budget. The old block counts as held while the
// new one is taken. A failing allocator fails an add the same way. A failed
// add changes nothing; the caller then spills the store and adds again.
//
// The store knows nothing of words, kanji or files.
#ifndef BUILDER_BUCKET_STORE_H_
#define BUILDER_BUCKET_STORE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/coding.h"

namespace builder {

struct StoreSettings {
  int bucket_count;   // descriptors, numbered 0 to bucket_count - 1
  int buckets_taken;  // buckets 0 to buckets_taken - 1 are spilled and written
  // Whether an add of an offset already in the list still takes a new block
  // of the old size (and so can fail and spill), or takes nothing.
  bool duplicate_takes_block;
};

// The first block of a list, in bytes: most lists of a real dictionary
// reach dozens of entries, so it starts there rather than grow through
// several small blocks. It is what is allocated, not what the budget counts.
inline constexpr std::size_t kFirstBlockBytes = 192;

class BucketStore {
 public:
  BucketStore(const StoreSettings& settings, std::size_t budget,
              std::size_t first_block = kFirstBlockBytes);
  ~BucketStore();
  BucketStore(const BucketStore&) = delete;
  BucketStore& operator=(const BucketStore&) = delete;

  // 0 when the offset is in the bucket's list (added now or already there);
  // -1 when the budget or the allocator refuses the block: nothing changed.
  // `bucket` must lie in 0 to bucket_count - 1; `offset` below 2^24.
  int AddOffset(int bucket, std::uint32_t offset);

  // The bucket's list, valid until the next change of the store.
  std::span<const std::uint8_t> List(int bucket) const;
  // Bytes in the bucket's list (3 per entry).
  std::size_t Length(int bucket) const { return buckets_[bucket].size; }

  // Empties buckets 0 to buckets_taken - 1, as a spill does.
  void Clear();

  std::size_t held() const { return held_; }

 private:
  struct Bucket {
    std::uint8_t* data = nullptr;
    std::uint32_t size = 0;      // bytes of the list
    std::uint32_t capacity = 0;  // bytes allocated
    std::uint32_t max = 0;       // largest offset in the list
  };

  bool Contains(const Bucket& b, std::uint32_t offset) const;
  int AddSlow(Bucket& b, std::uint32_t offset);

  StoreSettings settings_;
  std::size_t budget_;
  std::size_t first_block_;
  std::size_t held_ = 0;
  std::vector<Bucket> buckets_;
};

// The common case inline: an offset above every one in the list, with room
// in the block already allocated.
inline int BucketStore::AddOffset(int bucket, std::uint32_t offset) {
  Bucket& b = buckets_[static_cast<std::size_t>(bucket)];
  if ((b.size == 0 || offset > b.max) && b.size + 3 <= b.capacity &&
      held_ + b.size + 3 <= budget_) {
    base::EncodeFixed24(b.data + b.size, offset);
    b.size += 3;
    b.max = offset;
    held_ += 3;
    return 0;
  }
  return AddSlow(b, offset);
}

}  // namespace builder

#endif  // BUILDER_BUCKET_STORE_H_
