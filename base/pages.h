// Memory made ready before it is written, and let go once it is read no
// more.
#ifndef BASE_PAGES_H_
#define BASE_PAGES_H_

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace base {

// Makes the pages that hold [begin, begin + bytes), all of them mapped,
// writable memory of their own at once: one call rather than a page fault
// a page, each a few microseconds here. Only a hint: where the system does
// not have it, the pages come at their first writes as before.
inline void MakePagesWritable(void* begin, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  if (bytes == 0) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto at = reinterpret_cast<std::uintptr_t>(begin);
  const std::uintptr_t from = at / page * page;
  const std::uintptr_t to = (at + bytes + page - 1) / page * page;
  ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)begin;
  (void)bytes;
#endif
}

// Lets go of the pages that lie wholly in [begin, begin + bytes), which are
// read no more: read again, those of a file come back from it, others as
// zeros.
inline void DropPagesWithin(const void* begin, std::size_t bytes) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto at = reinterpret_cast<std::uintptr_t>(begin);
  const std::uintptr_t from = (at + page - 1) / page * page;
  const std::uintptr_t to = (at + bytes) / page * page;
  if (from < to)
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

}  // namespace base

#endif  // BASE_PAGES_H_
