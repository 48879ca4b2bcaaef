// Little-endian fixed-width values, the only byte order our files use.
// Every encoder and decoder of a file field goes through these helpers.
#ifndef BASE_CODING_H_
#define BASE_CODING_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// Three bytes at `dst`, the lowest first: 0x123456 becomes 56 34 12. Bits 24 and up are dropped
// without a sign, so the value must be below 1 << 24 to come back whole.
inline void EncodeFixed24(std::uint8_t* dst, std::uint32_t value) {
  dst[0] = static_cast<std::uint8_t>(value);
  dst[1] = static_cast<std::uint8_t>(value >> 8);
  dst[2] = static_cast<std::uint8_t>(value >> 16);
}

// Shifts give the same bytes on a host of either byte order, and `dst` needs no alignment.
inline void EncodeFixed32(std::uint8_t* dst, std::uint32_t value) {
  dst[0] = static_cast<std::uint8_t>(value);
  dst[1] = static_cast<std::uint8_t>(value >> 8);
  dst[2] = static_cast<std::uint8_t>(value >> 16);
  dst[3] = static_cast<std::uint8_t>(value >> 24);
}

inline std::uint32_t DecodeFixed24(const std::uint8_t* src) {
  return static_cast<std::uint32_t>(src[0]) |
         (static_cast<std::uint32_t>(src[1]) << 8) |
         (static_cast<std::uint32_t>(src[2]) << 16);
}

inline std::uint32_t DecodeFixed32(const std::uint8_t* src) {
  // Each byte is widened before its shift: left as a promoted int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return static_cast<std::uint32_t>(src[0]) |
         (static_cast<std::uint32_t>(src[1]) << 8) |
         (static_cast<std::uint32_t>(src[2]) << 16) |
         (static_cast<std::uint32_t>(src[3]) << 24);
}

// The value at byte `at` of `bytes`, which holds it whole.
inline std::uint32_t DecodeFixed24(std::string_view bytes, std::size_t at) {
  // Read as unsigned bytes, since a plain char of 0xFF could be -1 and fill the upper bits. The
  // bounds are the caller's to check.
  return DecodeFixed24(reinterpret_cast<const std::uint8_t*>(bytes.data()) +
                       at);
}
inline std::uint32_t DecodeFixed32(std::string_view bytes, std::size_t at) {
  return DecodeFixed32(reinterpret_cast<const std::uint8_t*>(bytes.data()) +
                       at);
}

inline void PutFixed24(std::string* dst, std::uint32_t value) {
  std::uint8_t buf[3];
  EncodeFixed24(buf, value);
  // The length is given, so zero bytes are appended like others.
  dst->append(reinterpret_cast<const char*>(buf), sizeof buf);
}

inline void PutFixed32(std::string* dst, std::uint32_t value) {
  std::uint8_t buf[4];
  EncodeFixed32(buf, value);
  dst->append(reinterpret_cast<const char*>(buf), sizeof buf);
}

}  // namespace base

#endif  // BASE_CODING_H_
