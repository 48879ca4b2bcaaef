#include "lookix/mapped_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace lookix {

namespace {

// The maps that the SIGBUS handler may mend. A slot is taken by Open and
// given back before the map goes; the handler only reads.
constexpr int kSlots = 256;
struct Slot {
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::size_t> size{0};
  std::atomic<bool> damaged{false};
};
Slot g_slots[kSlots];
std::uintptr_t g_page = 4096;
std::once_flag g_installed;

// A read past the end of a file that shrank under its map: a page of zeros
// goes where the read failed, so the read goes on, and the map is marked.
// The handler calls nothing but mmap, a system call.
void OnBusError(int sig, siginfo_t* info, void*) {
  const auto addr = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Slot& s : g_slots) {
    const std::uintptr_t begin = s.begin.load(std::memory_order_acquire);
    if (begin == 0 || addr < begin ||
        addr >= begin + s.size.load(std::memory_order_acquire)) {
      continue;
    }
    void* page = reinterpret_cast<void*>(addr & ~(g_page - 1));
    if (::mmap(page, g_page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
               -1, 0) != MAP_FAILED) {
      s.damaged.store(true, std::memory_order_release);
      return;
    }
    break;
  }
  // Not a read of ours: what SIGBUS does without us.
  ::signal(sig, SIG_DFL);
}

void Install() {
  g_page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = OnBusError;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGBUS, &sa, nullptr);
}

std::mutex g_slots_taken;

int TakeSlot(const char* data, std::size_t size) {
  std::call_once(g_installed, Install);
  std::lock_guard<std::mutex> lock(g_slots_taken);
  for (int i = 0; i < kSlots; ++i) {
    Slot& s = g_slots[i];
    if (s.begin.load(std::memory_order_acquire) != 0) continue;
    // The handler reads begin first: it must find the size already there.
    s.size.store(size, std::memory_order_release);
    s.damaged.store(false, std::memory_order_release);
    s.begin.store(reinterpret_cast<std::uintptr_t>(data),
                  std::memory_order_release);
    return i;
  }
  return -1;
}

}  // namespace

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return stamp;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modified_ns =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
      st.st_mtim.tv_nsec;
  return stamp;
}

MappedFile::~MappedFile() {
  if (slot_ >= 0) g_slots[slot_].begin.store(0, std::memory_order_release);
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
  stamp_ = {st.st_dev, st.st_ino, st.st_size,
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                st.st_mtim.tv_nsec};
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
    slot_ = TakeSlot(data_, size_);
    if (slot_ < 0) {
      ::close(fd);
      return store::Status::Error(store::Format(
          "LOOKIX: %s: too many files open at once\n", path.c_str()));
    }
  }
  ::close(fd);
  return store::Status::Ok();
}

bool MappedFile::damaged() const {
  return slot_ >= 0 && g_slots[slot_].damaged.load(std::memory_order_acquire);
}

store::Status MappedFile::Changed() const {
  return store::Status::Error(store::Format(
      "LOOKIX: %s: the file changed while it was read\n", path_.c_str()));
}

}  // namespace lookix
