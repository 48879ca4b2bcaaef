#include "lookix/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lookix {

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
}

store::Status MappedFile::Open(const std::string& path) {
  path_ = path;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return store::Status::Error(
        store::Format("LOOKIX: %s: %s\n", path.c_str(), std::strerror(errno)));
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return store::Status::Error(
        store::Format("LOOKIX: %s: not a regular file\n", path.c_str()));
  }
  size_ = static_cast<std::size_t>(st.st_size);
  if (size_ > 0) {
    void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
      int err = errno;
      ::close(fd);
      size_ = 0;
      return store::Status::Error(
          store::Format("LOOKIX: %s: %s\n", path.c_str(), std::strerror(err)));
    }
    data_ = static_cast<const char*>(p);
  }
  ::close(fd);
  return store::Status::Ok();
}

}  // namespace lookix
