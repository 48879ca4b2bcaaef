/*
 * Writes a list of byte pieces to a descriptor in full, and words a write's error number for
 * people. The loop keeps its place as a piece index and an offset into that piece. Each system
 * call starts from that place, and the count it returns moves the place on.
 */
#include "base/write_all.h"

#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace base {

std::string WriteFailure(int err) {
  if (err == ENOSPC) return "the disk is full";
  if (err == EDQUOT) return "the disk quota is used up";
  return std::strerror(err);
}

bool WriteAll(int fd, std::span<const std::string_view> pieces,
              std::size_t* written) {
  std::size_t total = 0;
  std::size_t next = 0;       // the first piece not wholly written
  std::size_t into_next = 0;  // the bytes of it that were
  iovec one;
  std::vector<iovec> many;
  bool ok = true;
  while (next < pieces.size()) {
    // Stepping over empty pieces here means a write always asks for at least one byte, so a result
    // of 0 counts as a failure.
    if (pieces[next].size() == into_next) {
      ++next;
      into_next = 0;
      continue;
    }
    const iovec* iov = &one;
    int count = 1;
    one = {const_cast<char*>(pieces[next].data() + into_next),
           pieces[next].size() - into_next};
    if (pieces.size() - next > 1) {
      many.clear();
      many.push_back(one);
      for (std::size_t i = next + 1; i < pieces.size() && many.size() < IOV_MAX;
           ++i)
        many.push_back({const_cast<char*>(pieces[i].data()), pieces[i].size()});
      iov = many.data();
      count = static_cast<int>(many.size());
    }
    const ssize_t n = count == 1 ? ::write(fd, one.iov_base, one.iov_len)
                                 : ::writev(fd, iov, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      ok = false;
      break;
    }
    // Past what was written: whole pieces, and part of one.
    auto done = static_cast<std::size_t>(n);
    total += done;
    // With pieces of 5 and 4 bytes and 7 written, the first piece takes 5 and into_next becomes 2
    // in the second.
    while (done > 0) {
      const std::size_t left = pieces[next].size() - into_next;
      if (done < left) {
        into_next += done;
        break;
      }
      done -= left;
      ++next;
      into_next = 0;
    }
  }
  if (written != nullptr) *written = total;
  return ok;
}

}  // namespace base
