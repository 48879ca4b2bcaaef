// A file mapped read-only, guarded against the file shrinking under it.
//
// A read of a mapped page past the current end of its file raises SIGBUS.
// Builders rewrite their files in place, so a reader can meet that. The
// guard's handler puts a page of zeros where the read failed, so the read
// goes on, and marks the map damaged; whoever reads checks damaged() after
// reading and takes a damaged map as a file that changed under it.
#ifndef BASE_GUARDED_MAP_H_
#define BASE_GUARDED_MAP_H_

#include <cstddef>
#include <string_view>

namespace base {

class GuardedMap {
 public:
  GuardedMap() = default;
  ~GuardedMap();
  GuardedMap(const GuardedMap&) = delete;
  GuardedMap& operator=(const GuardedMap&) = delete;

  // Maps the first `size` bytes of `fd` (none when 0), with `populate`
  // reading them all in at once. False, with errno set, when it cannot.
  bool Map(int fd, std::size_t size, bool populate);

  std::string_view bytes() const { return {data_, size_}; }
  // Unmaps the file now rather than at destruction: bytes() is empty then.
  void Unmap();
  // Lets go of the pages that lie wholly in [begin, end), which are read
  // no more: read again, they would come back from the file. Unmapping
  // then has less to do.
  void DropPages(std::size_t begin, std::size_t end);
  // True once a read found the file shorter than when it was mapped.
  bool damaged() const;

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  int slot_ = -1;  // in the table of guarded maps
};

}  // namespace base

#endif  // BASE_GUARDED_MAP_H_
