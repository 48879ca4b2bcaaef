// SliceStore: the lists of one slice of the parallel scan.
//
// A list holds the same offsets as a BucketStore list would, 3 bytes each
// in the order of addition with no offset twice, but it never moves: it is
// a chain of chunks, each twice the size of the one before (up to a
// limit), cut from one region of the slice's own. An add is a store into
// the last chunk, and no add copies a list or calls the allocator.
//
// The region is reserved at once and takes memory only as it is written;
// the buckets' descriptors are at its head.
// A slice store has no budget of its own: the scan weighs what the slices
// hold together (held()), and a full region refuses the add.
#ifndef BUILDER_SLICE_STORE_H_
#define BUILDER_SLICE_STORE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/coding.h"

namespace builder {

// Each slice's thread changes its store at every add: no cache line holds
// two stores, wherever the allocator puts them.
class alignas(64) SliceStore {
 public:
  // Room for the lists of `buckets` buckets made from `dictionary_bytes`
  // bytes of dictionary. ok() is false when the region cannot be had.
  SliceStore(int buckets, std::size_t dictionary_bytes);
  ~SliceStore();
  SliceStore(const SliceStore&) = delete;
  SliceStore& operator=(const SliceStore&) = delete;

  bool ok() const { return base_ != nullptr; }

  // Makes the bucket table's pages, which every add reads before it first
  // writes them, writable memory at once. Called by the thread that scans
  // into the store, before its first add: a page read first is mapped to
  // the system's shared page of zeros, and its first write then swaps it
  // for a page of its own, which stops every core running this process to
  // flush the old mapping. A few hundred such writes, one per table page of
  // each slice, held up the whole scan.
  void PrepareTable();

  // 0 when the offset is in the bucket's list (added now or already there);
  // -1 when the region is full: nothing changed.
  int AddOffset(int bucket, std::uint32_t offset);

  // The bytes of the bucket's list.
  std::uint32_t ListBytes(int bucket) const;
  // Copies the bucket's list to `out`, which has room for it; returns the
  // end of the copy.
  std::uint8_t* CopyList(int bucket, std::uint8_t* out) const;

  // Bytes in all lists (3 per entry).
  std::size_t held() const { return held_; }

 private:
  // A chunk is a 4-byte link to the next chunk (0: none), then its entries.
  static constexpr std::uint32_t kLinkBytes = 4;
  static constexpr std::uint32_t kFirstChunkBytes = 48;
  static constexpr std::uint32_t kLargestChunkBytes = 3072;

  struct Bucket {
    std::uint32_t first = 0;  // where its chunks begin in the region; 0: none
    std::uint32_t last = 0;   // its last chunk
    std::uint32_t max = 0;    // largest offset in the list
    std::uint16_t used = 0;   // bytes of entries in the last chunk
    std::uint16_t room = 0;   // bytes of entries the last chunk holds
  };

  // Calls f(entries, bytes) for each chunk of the bucket, first to last.
  template <typename F>
  void ForEachChunk(const Bucket& b, F&& f) const;
  bool Contains(const Bucket& b, std::uint32_t offset) const;
  int AddSlow(Bucket& b, std::uint32_t offset);
  std::uint8_t* Entries(std::uint32_t chunk) const {
    return base_ + chunk + kLinkBytes;
  }

  std::uint8_t* base_ = nullptr;
  std::size_t size_ = 0;  // bytes reserved
  std::size_t top_ = 0;   // bytes handed out
  std::size_t held_ = 0;
  // At the head of the region, zeros until written, like the chunks: a
  // store costs nothing to make.
  Bucket* buckets_ = nullptr;
};

// The common cases inline: the offset added last, or one above it with room
// in the last chunk (the scan adds offsets in ascending order).
inline int SliceStore::AddOffset(int bucket, std::uint32_t offset) {
  Bucket& b = buckets_[static_cast<std::size_t>(bucket)];
  if (b.used != 0) {
    // A line with a key twice adds its offset twice in a row.
    if (offset == b.max) return 0;
    if (offset > b.max && b.used < b.room) {
      base::EncodeFixed24(Entries(b.last) + b.used, offset);
      b.used = static_cast<std::uint16_t>(b.used + 3);
      b.max = offset;
      held_ += 3;
      return 0;
    }
  }
  return AddSlow(b, offset);
}

}  // namespace builder

#endif  // BUILDER_SLICE_STORE_H_
