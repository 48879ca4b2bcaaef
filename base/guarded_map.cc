#include "base/guarded_map.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "base/pages.h"

namespace base {

namespace {

// The maps that the SIGBUS handler may mend. A slot is taken by Map and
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
std::mutex g_slots_taken;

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

GuardedMap::~GuardedMap() { Unmap(); }

void GuardedMap::Unmap() {
  if (slot_ >= 0) g_slots[slot_].begin.store(0, std::memory_order_release);
  if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
  slot_ = -1;
  data_ = nullptr;
  size_ = 0;
}

void GuardedMap::DropPages(std::size_t begin, std::size_t end) {
  end = std::min(end, size_);
  if (data_ != nullptr && begin < end)
    DropPagesWithin(data_ + begin, end - begin);
}

bool GuardedMap::Map(int fd, std::size_t size, bool populate) {
  if (size == 0) return true;
  void* p = ::mmap(nullptr, size, PROT_READ,
                   MAP_PRIVATE | (populate ? MAP_POPULATE : 0), fd, 0);
  if (p == MAP_FAILED) return false;
  data_ = static_cast<const char*>(p);
  size_ = size;
  slot_ = TakeSlot(data_, size_);
  if (slot_ < 0) {
    ::munmap(p, size);
    data_ = nullptr;
    size_ = 0;
    errno = EMFILE;
    return false;
  }
  return true;
}

bool GuardedMap::damaged() const {
  return slot_ >= 0 && g_slots[slot_].damaged.load(std::memory_order_acquire);
}

}  // namespace base
