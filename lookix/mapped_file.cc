/*
 * Maps a regular file for reading and records a stamp of its device, inode, size and modification
 * time at opening. A later StampOf on the same path, compared with that stamp, shows whether the
 * file was replaced or rewritten.
 */
#include "lookix/mapped_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lookix {

namespace {

// The time is joined into nanoseconds: 2 s and 5 ns give 2000000005.
FileStamp StampOfStat(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size,
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
              st.st_mtim.tv_nsec};
}

}  // namespace

FileStamp StampOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return FileStamp();
  return StampOfStat(st);
}

store::Status MappedFile::Open(const std::string& path) {
  path_ = path;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return store::Status::Error(
        store::Format("LOOKIX: %s: %s\n", path.c_str(), std::strerror(errno)));
  }
  struct stat st;
  // Asking the descriptor, not the path, ties the stamp to the very file that is mapped.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return store::Status::Error(
        store::Format("LOOKIX: %s: not a regular file\n", path.c_str()));
  }
  stamp_ = StampOfStat(st);
  if (!map_.Map(fd, static_cast<std::size_t>(st.st_size), false)) {
    // Saved first, because close may overwrite errno.
    int err = errno;
    ::close(fd);
    return store::Status::Error(
        store::Format("LOOKIX: %s: %s\n", path.c_str(), std::strerror(err)));
  }
  ::close(fd);
  return store::Status::Ok();
}

store::Status MappedFile::Changed() const {
  return store::Status::Error(store::Format(
      "LOOKIX: %s: the file changed while it was read\n", path_.c_str()));
}

}  // namespace lookix
