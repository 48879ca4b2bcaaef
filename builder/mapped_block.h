// Memory written once, whole: with `huge`, a mapping of its own in huge
// pages where the system has them (each 4 KiB page written is a fault of
// its own), else from the allocator.
#ifndef BUILDER_MAPPED_BLOCK_H_
#define BUILDER_MAPPED_BLOCK_H_

#include <cstddef>
#include <cstdint>
#include <memory>

namespace builder {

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

}  // namespace builder

#endif  // BUILDER_MAPPED_BLOCK_H_
