/*
 * Owns one writable buffer, either from the allocator or from an anonymous mapping, and releases
 * it the matching way. data_ points into whichever is held.
 */
#include "builder/mapped_block.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <utility>

namespace builder {

MappedBlock::~MappedBlock() { Unmap(); }

MappedBlock& MappedBlock::operator=(MappedBlock&& other) noexcept {
  if (this != &other) {
    // Emptied first, so the swaps leave `other` holding nothing.
    Unmap();
    std::swap(small_, other.small_);
    std::swap(map_, other.map_);
    std::swap(mapped_, other.mapped_);
    std::swap(data_, other.data_);
  }
  return *this;
}

void MappedBlock::Unmap() {
  if (map_ != nullptr) ::munmap(map_, mapped_);
  small_.reset();
  map_ = nullptr;
  mapped_ = 0;
  data_ = nullptr;
}

bool MappedBlock::Map(std::size_t bytes, bool huge) {
  Unmap();
  bytes = std::max<std::size_t>(bytes, 1);
  if (!huge) {
    small_.reset(new (std::nothrow) std::uint8_t[bytes]);
    data_ = small_.get();
    return data_ != nullptr;
  }
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  // The spare 2 MiB lets the start be rounded up to a huge page boundary: a mapping at 5 MiB gives
  // data at 6 MiB, with `bytes` still inside.
  const std::size_t mapped = bytes + kHuge;
  void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  const std::uintptr_t at =
      (reinterpret_cast<std::uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
  ::madvise(reinterpret_cast<void*>(at), bytes, MADV_HUGEPAGE);
  map_ = p;
  mapped_ = mapped;
  data_ = reinterpret_cast<std::uint8_t*>(at);
  return true;
}

}  // namespace builder
