// Writing all of some bytes to a descriptor: the one loop every writer of a
// file or of standard output goes through.
#ifndef BASE_WRITE_ALL_H_
#define BASE_WRITE_ALL_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace base {

// Writes all of `pieces`, in order, to `fd`, gathered in as few writes as
// the system takes, and goes on after an interrupted or a short write.
// False on a failure, with errno set (EIO when a write wrote nothing);
// *written, when given, is the number of bytes that reached `fd`.
bool WriteAll(int fd, std::span<const std::string_view> pieces,
              std::size_t* written = nullptr);

// What a write's error number `err` says to a person: "the disk is full"
// for ENOSPC (and the quota's for EDQUOT), else the system's text.
std::string WriteFailure(int err);

inline bool WriteAll(int fd, const void* data, std::size_t size,
                     std::size_t* written = nullptr) {
  const std::string_view piece(static_cast<const char*>(data), size);
  return WriteAll(fd, std::span<const std::string_view>(&piece, 1), written);
}

}  // namespace base

#endif  // BASE_WRITE_ALL_H_
