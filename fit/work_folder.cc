#include "fit/work_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "base/write_all.h"
#include "fit/set_folder.h"
#include "fit/write_whole.h"

namespace fit {

namespace {

constexpr char kInfix[] = ".new.";
constexpr char kMarkerText[] =
    "build-dictionary-set builds a set in this folder. When that build is\n"
    "gone, the next build of the set removes the folder.\n";

// Whether `name` is `base`.new.XXXXXX, as mkdtemp makes it.
bool IsWorkName(const std::string& name, const std::string& base) {
  const std::string head = base + kInfix;
  if (name.size() != head.size() + 6 || name.compare(0, head.size(), head) != 0)
    return false;
  for (std::size_t i = head.size(); i < name.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

// Whether `folder` holds the marker as a build writes it (or began to).
bool HoldsMarker(const std::string& folder) {
  const std::string file = folder + "/" + kWorkMarkerName;
  struct stat st;
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size > static_cast<off_t>(sizeof kMarkerText))
    return false;
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)),
                         std::istreambuf_iterator<char>());
  return std::string_view(kMarkerText).starts_with(text);
}

// Removes all of `folder`, the marker last, and first makes the folder
// private again: stopped half way, the folder still holds the marker, or
// it is empty with the mode of a new work folder, a leftover either way.
// A builder a stopped build started may still write in it for a while:
// what it makes meanwhile is taken again.
bool RemoveAll(const std::string& folder) {
  ::chmod(folder.c_str(), 0700);
  const std::string marker = folder + "/" + kWorkMarkerName;
  for (int attempt = 0; attempt < 5; ++attempt) {
    bool left = false;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end;
         !ec && it != end; it.increment(ec)) {
      if (it->path().filename() == kWorkMarkerName) continue;
      std::error_code failed;
      std::filesystem::remove_all(it->path(), failed);
      left = left || failed;
    }
    if (ec.value() == ENOENT) return true;
    if (left || ec) continue;
    ::unlink(marker.c_str());
    if (::rmdir(folder.c_str()) == 0 || errno == ENOENT) return true;
  }
  return false;
}

// Takes the lock of the folder open as `fd`: false when a build holds it.
// A builder that a stopped build was starting holds it too, until its
// program begins (the lock's descriptor is closed at its exec), which
// takes a moment on a busy machine: a second is waited for that.
bool Lock(int fd) {
  for (int tries = 0; tries < 20; ++tries) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Removes the leftover `folder` (locked by the caller) if it is one: false,
// with what it holds that no build made in *foreign, when it is kept.
bool RemoveLeftover(const std::string& folder, const struct stat& st,
                    std::vector<std::string>* foreign) {
  if (HoldsMarker(folder)) return RemoveAll(folder);
  FolderLook look;
  if (!LookAt(folder, &look, "").ok()) return false;
  *foreign = look.foreign;
  switch (look.what) {
    case FolderLook::What::kOwnSet:
      return RemoveOwnSet(folder);
    case FolderLook::What::kEmpty:
      return (st.st_mode & 07777) == 0700 && ::rmdir(folder.c_str()) == 0;
    default:
      return false;
  }
}

}  // namespace

WorkFolder::~WorkFolder() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

base::Status WorkFolder::Make(const std::string& dir, const char* prefix) {
  std::string path = dir + kInfix + "XXXXXX";
  if (::mkdtemp(path.data()) == nullptr) {
    return base::Status::Error(
        base::Format("%scan't create a folder beside %s: %s\n", prefix,
                     dir.c_str(), base::WriteFailure(errno).c_str()));
  }
  path_ = path;
  const auto fail = [&](int err) {
    Remove();
    return base::Status::Error(base::Format("%scan't write %s: %s\n", prefix,
                                            path.c_str(),
                                            base::WriteFailure(err).c_str()));
  };
  // The lock first, so that no other build takes the folder for a leftover.
  lock_fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock_fd_ < 0 || ::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0)
    return fail(errno);
  const std::string marker = path + "/" + kWorkMarkerName;
  const int fd =
      ::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return fail(errno);
  const ssize_t n = ::write(fd, kMarkerText, sizeof kMarkerText - 1);
  const int err = n < 0 ? errno : ENOSPC;
  if (::close(fd) != 0 || n != static_cast<ssize_t>(sizeof kMarkerText - 1))
    return fail(err);
  if (::chmod(path.c_str(), 0777 & ~CurrentUmask()) != 0) return fail(errno);
  return base::Status::Ok();
}

void WorkFolder::DropMarker() {
  ::unlink((path_ + "/" + kWorkMarkerName).c_str());
}

void WorkFolder::Remove() {
  if (!path_.empty()) RemoveAll(path_);
}

void RemoveLeftovers(const std::string& dir, const char* prefix,
                     std::string* notes) {
  const std::filesystem::path at(dir);
  const std::string parent = at.parent_path().string();
  const std::string base = at.filename().string();
  // The names first: the folder is changed as they are removed.
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(parent, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (IsWorkName(name, base)) names.push_back(std::move(name));
  }
  for (const std::string& name : names) {
    const std::string folder = parent + "/" + name;
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid())
      continue;
    const int fd =
        ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    // A build under way holds it.
    std::vector<std::string> foreign;
    if (Lock(fd) && !RemoveLeftover(folder, st, &foreign)) {
      *notes += base::Format(
          "%s%s is kept: its name is that of a folder a build makes, but it "
          "holds what no build made%s%s\n",
          prefix, folder.c_str(), foreign.empty() ? "" : ": ",
          FewOf(foreign).c_str());
    }
    ::close(fd);
  }
}

}  // namespace fit
