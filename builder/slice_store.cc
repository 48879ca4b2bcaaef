#include "builder/slice_store.h"

#include <sys/mman.h>

#include <algorithm>
#include <limits>

#include "base/pages.h"

namespace builder {

namespace {

// The room of the chunk after one of `room` bytes.
std::uint32_t NextRoom(std::uint32_t room, std::uint32_t first,
                       std::uint32_t largest) {
  return room == 0 ? first : std::min(room * 2, largest);
}

}  // namespace

SliceStore::SliceStore(int buckets, std::size_t dictionary_bytes) {
  // A key takes at least 2 bytes of its line, so the lists hold at most 1.5
  // bytes a dictionary byte, and a chain of doubling chunks is at most
  // twice its entries; then a first chunk for every bucket, and as much
  // again to spare. Only what is written takes memory. Should a dictionary
  // still fill it, the add is refused and the one-thread scan runs.
  const std::size_t table =
      static_cast<std::size_t>(buckets) * sizeof(Bucket) + kLinkBytes;
  const std::size_t want =
      table + 6 * dictionary_bytes +
      static_cast<std::size_t>(buckets) * (kFirstChunkBytes + kLinkBytes) +
      (1 << 20);
  const std::size_t size =
      std::min<std::size_t>(want, std::numeric_limits<std::uint32_t>::max());
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return;
  base_ = static_cast<std::uint8_t*>(p);
  size_ = size;
  buckets_ = static_cast<Bucket*>(p);
  // Offset 0 means no chunk: no chunk begins inside the table.
  top_ = table;
}

void SliceStore::PrepareTable() {
  // The table is at the head of the region, up to the first chunk.
  if (base_ != nullptr) base::MakePagesWritable(base_, top_);
}

SliceStore::~SliceStore() {
  if (base_ != nullptr) ::munmap(base_, size_);
}

template <typename F>
void SliceStore::ForEachChunk(const Bucket& b, F&& f) const {
  std::uint32_t room = 0;
  for (std::uint32_t c = b.first; c != 0;) {
    room = NextRoom(room, kFirstChunkBytes, kLargestChunkBytes);
    // Every chunk but the last is full.
    f(Entries(c), c == b.last ? std::uint32_t{b.used} : room);
    std::memcpy(&c, base_ + c, sizeof c);
  }
}

bool SliceStore::Contains(const Bucket& b, std::uint32_t offset) const {
  bool found = false;
  ForEachChunk(b, [&](const std::uint8_t* e, std::uint32_t bytes) {
    for (std::uint32_t i = 0; i < bytes && !found; i += 3)
      found = base::DecodeFixed24(e + i) == offset;
  });
  return found;
}

int SliceStore::AddSlow(Bucket& b, std::uint32_t offset) {
  if (base_ == nullptr) return -1;
  if (b.used != 0 && offset <= b.max && Contains(b, offset)) return 0;
  if (b.used == b.room) {
    const std::uint32_t room =
        NextRoom(b.room, kFirstChunkBytes, kLargestChunkBytes);
    if (size_ - top_ < kLinkBytes + room) return -1;
    const auto chunk = static_cast<std::uint32_t>(top_);
    top_ += kLinkBytes + room;
    // The new chunk's link stays 0: the region is zeros until written.
    if (b.first == 0) {
      b.first = chunk;
    } else {
      std::memcpy(base_ + b.last, &chunk, sizeof chunk);
    }
    b.last = chunk;
    b.used = 0;
    b.room = static_cast<std::uint16_t>(room);
  }
  base::EncodeFixed24(Entries(b.last) + b.used, offset);
  b.used = static_cast<std::uint16_t>(b.used + 3);
  if (offset > b.max) b.max = offset;
  held_ += 3;
  return 0;
}

std::uint32_t SliceStore::ListBytes(int bucket) const {
  const Bucket& b = buckets_[static_cast<std::size_t>(bucket)];
  if (b.first == 0) return 0;
  // Every chunk but the last is full, and the rooms double from the first:
  // below the largest room, the chunks before the last hold room - first
  // bytes together. Walking the chain instead would take a cache miss a
  // chunk, for every bucket of every slice.
  if (b.room < kLargestChunkBytes) return b.room - kFirstChunkBytes + b.used;
  std::uint32_t all = 0;
  ForEachChunk(b,
               [&](const std::uint8_t*, std::uint32_t bytes) { all += bytes; });
  return all;
}

std::uint8_t* SliceStore::CopyList(int bucket, std::uint8_t* out) const {
  ForEachChunk(buckets_[static_cast<std::size_t>(bucket)],
               [&](const std::uint8_t* e, std::uint32_t bytes) {
                 std::memcpy(out, e, bytes);
                 out += bytes;
               });
  return out;
}

}  // namespace builder
