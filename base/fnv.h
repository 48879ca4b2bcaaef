// A short name of some bytes, numbers or files' stamps, which changes when
// they do: 64-bit FNV-1a. For telling versions apart, not for security.
#ifndef BASE_FNV_H_
#define BASE_FNV_H_

#include <cstdint>
#include <string_view>

#include "base/mapped_file.h"

namespace base {

class Fnv1a {
 public:
  Fnv1a& Bytes(std::string_view bytes) {
    for (const char c : bytes) Byte(static_cast<unsigned char>(c));
    return *this;
  }
  // Its eight bytes, the lowest first.
  Fnv1a& Number(std::uint64_t n) {
    for (int i = 0; i < 8; ++i, n >>= 8) Byte(n & 0xFF);
    return *this;
  }
  // What a rename, a rewrite or a change of size of the file changes.
  Fnv1a& Stamp(const FileStamp& st) {
    return Number(static_cast<std::uint64_t>(st.device))
        .Number(static_cast<std::uint64_t>(st.inode))
        .Number(static_cast<std::uint64_t>(st.size))
        .Number(static_cast<std::uint64_t>(st.modified_ns))
        .Number(static_cast<std::uint64_t>(st.changed_ns));
  }
  std::uint64_t value() const { return h_; }

 private:
  void Byte(std::uint64_t b) { h_ = (h_ ^ b) * 1099511628211ull; }

  std::uint64_t h_ = 14695981039346656037ull;
};

}  // namespace base

#endif  // BASE_FNV_H_
