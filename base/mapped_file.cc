#include "base/mapped_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace base {

namespace {

std::int64_t Nanoseconds(const struct timespec& t) {
  // Widened before the product, which would overflow a 32-bit time_t.
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

FileStamp StampOfStat(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim),
          Nanoseconds(st.st_ctim)};
}

// A message as a program prints it, after its prefix and with its line
// feed; bare (Status::Line adds both) with no prefix.
std::string Said(const std::string& prefix, const std::string& message) {
  return prefix.empty() ? message : prefix + message + "\n";
}

}  // namespace

FileStamp StampOf(const std::string& path) {
  struct stat st;
  // The default size of -1 keeps this stamp unequal to that of a file that is there; two missing
  // files compare equal.
  if (::stat(path.c_str(), &st) != 0) return FileStamp();
  return StampOfStat(st);
}

Status MappedFile::Open(const std::string& path, const char* prefix) {
  path_ = path;
  prefix_ = prefix;
  // Not blocked by a pipe that no one writes: it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  const auto failed = [&](const char* why) {
    return Status::Missing(Said(prefix, path + ": " + why));
  };
  if (fd < 0) return failed(std::strerror(errno));
  struct stat st;
  Status s = Status::Ok();
  if (::fstat(fd, &st) != 0) {
    s = failed(std::strerror(errno));
  } else if (S_ISREG(st.st_mode)) {
    stamp_ = StampOfStat(st);
    if (!map_.Map(fd, static_cast<std::size_t>(st.st_size), false))
      s = failed(std::strerror(errno));
  } else {
    s = failed("not a regular file");
  }
  ::close(fd);
  return s;
}

bool MappedFile::MapOpened(int fd, const std::string& path) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Set before the mapping is tried, so path_ and stamp_ can be new even when the result is false.
  path_ = path;
  stamp_ = StampOfStat(st);
  return map_.Map(fd, static_cast<std::size_t>(st.st_size), false);
}

Status MappedFile::Changed() const {
  return Status::Outdated(
      Said(prefix_, path_ + ": the file changed while it was read"));
}

}  // namespace base
