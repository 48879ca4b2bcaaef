#include "fit/write_whole.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/write_all.h"

namespace fit {

namespace {

// Writes all of `pieces` to `fd`; 0 or the error number.
int WriteAll(int fd, const std::vector<std::string_view>& pieces) {
  return base::WriteAll(fd, pieces) ? 0 : errno;
}

base::Status CantWrite(const std::string& path, int err, const char* prefix) {
  return base::Status::Error(base::Format("%scan't write %s: %s\n", prefix,
                                          path.c_str(),
                                          base::WriteFailure(err).c_str()));
}

}  // namespace

mode_t CurrentUmask() {
  // Read only by setting it: set it back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Writes `pieces` to a new file beside `path` and renames it to `path`, so
// that `path` is either its old self or all of the pieces; on a failure the
// new file is removed. A device or a pipe (/dev/stdout, say) is written
// straight, as there is nothing to rename over it.
base::Status WriteWhole(const std::string& path,
                        const std::vector<std::string_view>& pieces,
                        const char* prefix) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 &&
      (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return CantWrite(path, errno, prefix);
    int err = WriteAll(fd, pieces);
    if (::close(fd) != 0 && err == 0) err = errno;
    return err == 0 ? base::Status::Ok() : CantWrite(path, err, prefix);
  }
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    return base::Status::Error(
        base::Format("%scan't create a file beside %s: %s\n", prefix,
                     path.c_str(), base::WriteFailure(errno).c_str()));
  }
  int err = 0;
  // mkstemp makes the file private; a dictionary is for every user, as a
  // file made by any other program would be.
  if (::fchmod(fd, 0666 & ~CurrentUmask()) != 0) err = errno;
#ifdef __linux__
  // The file's blocks taken at once, not as its pages are written back: the
  // rename over an older file then need not push this one out first, which
  // costs more than writing it. Only a hint: the writes say what fails.
  std::size_t total = 0;
  for (std::string_view piece : pieces) total += piece.size();
  if (err == 0 && total > 0)
    (void)::fallocate(fd, 0, 0, static_cast<off_t>(total));
#endif
  if (err == 0) err = WriteAll(fd, pieces);
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return CantWrite(path, err, prefix);
  }
  return base::Status::Ok();
}

// Writes the parts into a new folder beside `dir` and renames it to `dir`,
// which must not be there yet: it is whole or absent.
base::Status WriteParts(const std::string& dir, const std::vector<Part>& parts,
                        const char* prefix) {
  struct stat st;
  if (::lstat(dir.c_str(), &st) == 0) {
    return base::Status::Error(
        base::Format("%s%s is there already: the parts go in a new folder\n",
                     prefix, dir.c_str()));
  }
  std::string temp = dir + ".XXXXXX";
  if (::mkdtemp(temp.data()) == nullptr) {
    return base::Status::Error(
        base::Format("%scan't create a folder beside %s: %s\n", prefix,
                     dir.c_str(), base::WriteFailure(errno).c_str()));
  }
  base::Status s = base::Status::Ok();
  if (::chmod(temp.c_str(), 0777 & ~CurrentUmask()) != 0)
    s = CantWrite(temp, errno, prefix);
  for (std::size_t i = 0; s.ok() && i < parts.size(); ++i) {
    const std::string folder = temp + "/" + std::to_string(i + 1);
    if (::mkdir(folder.c_str(), 0777) != 0) {
      s = CantWrite(folder, errno, prefix);
      break;
    }
    s = WriteWhole(folder + "/EDICT", parts[i], prefix);
  }
  if (s.ok() && ::rename(temp.c_str(), dir.c_str()) != 0)
    s = CantWrite(dir, errno, prefix);
  if (!s.ok()) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const std::string folder = temp + "/" + std::to_string(i + 1);
      ::unlink((folder + "/EDICT").c_str());
      ::rmdir(folder.c_str());
    }
    ::rmdir(temp.c_str());
  }
  return s;
}

}  // namespace fit
