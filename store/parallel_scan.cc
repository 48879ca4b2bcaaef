#include "store/parallel_scan.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <new>
#include <thread>

#include "store/layout.h"

namespace store {

namespace {

// Starts body(arg) on a new thread. With `place` k > 0 the thread is
// started on the k-th of the cores it may use after this one (round again
// when there are fewer), and then left free to move: a process that has
// just begun looks idle to the scheduler, which puts new threads beside
// it or beside each other, and each pair then shares a core for a
// millisecond or more. With 0 the scheduler places it.
bool StartThread(pthread_t* thread, void* (*body)(void*), void* arg,
                 int place) {
  pthread_attr_t attr;
  if (::pthread_attr_init(&attr) != 0) return false;
  cpu_set_t allowed;
  bool placed = false;
  if (place > 0 && ::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int here = ::sched_getcpu();
    const int others = CPU_COUNT(&allowed) - 1;
    int skip = others > 0 ? (place - 1) % others : 0;
    for (int c = 1; here >= 0 && c < CPU_SETSIZE && !placed; ++c) {
      const int core = (here + c) % CPU_SETSIZE;
      if (!CPU_ISSET(core, &allowed) || skip-- > 0) continue;
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(core, &one);
      placed = ::pthread_attr_setaffinity_np(&attr, sizeof one, &one) == 0;
    }
  }
  const bool started = ::pthread_create(thread, &attr, body, arg) == 0;
  ::pthread_attr_destroy(&attr);
  if (started && placed)
    ::pthread_setaffinity_np(*thread, sizeof allowed, &allowed);
  return started;
}

// What the threads of ForEachSlice share: they begin once all are started,
// and then know whether every slice has a thread of its own.
struct SliceGate {
  std::atomic<bool> open{false};
  bool together = false;  // written before `open`
};

// Waits until `flag` is true. A thread put to sleep is woken on its
// waker's core as often as not, and then shares it for milliseconds: it
// spins first, for longer than the other threads take to start.
void AwaitTrue(const std::atomic<bool>& flag) {
  for (int spins = 0; !flag.load(std::memory_order_acquire); ++spins) {
    if (spins < (1 << 17)) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    } else {
      flag.wait(false, std::memory_order_acquire);
    }
  }
}

struct SliceThread {
  const std::function<void(std::size_t, bool)>* f;
  std::size_t i;
  SliceGate* gate;
  pthread_t thread;
};

void* RunSliceThread(void* arg) {
  const SliceThread* t = static_cast<const SliceThread*>(arg);
  AwaitTrue(t->gate->open);
  (*t->f)(t->i, t->gate->together);
  return nullptr;
}

// Runs f(i, together) for i in 0 to n - 1, one thread each; `together`
// tells whether they run at once. A thread that cannot be started leaves
// its slices to this one, which runs them one after the other. No thread
// begins before all are started: a thread that has begun maps memory and
// takes page faults, and each of these holds up the next start. Thread i
// begins on the i-th core after this one.
void ForEachSlice(std::size_t n,
                  const std::function<void(std::size_t, bool)>& f) {
  std::vector<SliceThread> threads(n);
  SliceGate gate;
  std::size_t started = 1;
  while (started < n) {
    threads[started] = {&f, started, &gate, {}};
    if (!StartThread(&threads[started].thread, RunSliceThread,
                     &threads[started], static_cast<int>(started))) {
      break;
    }
    ++started;
  }
  gate.together = started == n;
  gate.open.store(true, std::memory_order_release);
  gate.open.notify_all();
  if (n > 0) f(0, gate.together);
  for (std::size_t i = started; i < n; ++i) f(i, false);
  for (std::size_t i = 1; i < started; ++i)
    ::pthread_join(threads[i].thread, nullptr);
}

// Where the slices of `dict` begin, and its size last: at most `threads`
// slices of at least `least_bytes` each (but the last), every cut moved
// forward to the next line start.
std::vector<std::size_t> SliceCuts(std::string_view dict, int threads,
                                   std::size_t least_bytes) {
  std::vector<std::size_t> cuts = {0};
  const std::size_t n = std::clamp<std::size_t>(
      dict.size() / std::max<std::size_t>(least_bytes, 1), 1,
      static_cast<std::size_t>(std::max(threads, 1)));
  for (std::size_t i = 1; i < n; ++i) {
    const std::size_t at = std::max(cuts.back(), dict.size() * i / n);
    if (at >= dict.size()) break;
    // A cut at a line start stays; any other moves past the next line feed.
    std::size_t cut = at;
    if (dict[at - 1] != '\n') {
      const std::size_t lf = dict.find('\n', at);
      if (lf == std::string_view::npos) break;
      cut = lf + 1;
    }
    if (cut > cuts.back() && cut < dict.size()) cuts.push_back(cut);
  }
  cuts.push_back(dict.size());
  return cuts;
}

}  // namespace

Status ScanThreads(const char* prefix, int* threads) {
  const char* value = std::getenv("INDEX_THREADS");
  if (value == nullptr || *value == '\0') {
    const unsigned cores = std::thread::hardware_concurrency();
    *threads = std::clamp(static_cast<int>(cores), 1, kMaxScanThreads);
    return Status::Ok();
  }
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(value, &end, 10);
  if (*end != '\0' || errno != 0 || n < 1 || value[0] == '+' ||
      value[0] == ' ') {
    return Status::Error(
        Format("%sINDEX_THREADS must be a number from 1 up, not \"%s\"\n",
               prefix, value));
  }
  *threads = static_cast<int>(std::min<long>(n, kMaxScanThreads));
  return Status::Ok();
}

bool WholeDictionary::Read(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                  st.st_size <= kMaxDictionaryBytes &&
                  map_.Map(fd, static_cast<std::size_t>(st.st_size), false);
  ::close(fd);
  return ok;
}

std::vector<SliceScan> MakeSlices(std::string_view dict, int threads,
                                  std::size_t least_bytes) {
  const std::vector<std::size_t> cuts = SliceCuts(dict, threads, least_bytes);
  std::vector<SliceScan> slices;
  if (cuts.size() < 3) return slices;
  slices.resize(cuts.size() - 1);
  for (std::size_t i = 0; i < slices.size(); ++i) {
    slices[i].begin = cuts[i];
    slices[i].end = cuts[i + 1];
  }
  return slices;
}

namespace {

// The progress lines of a slice of 4 MiB or more (a few threads) fill
// huge pages; those of smaller slices would leave most of one unused.
constexpr std::size_t kHugeProgress = std::size_t{4} << 20;

// The lists are copied in shares, a few for each thread.
constexpr std::size_t kSharesPerThread = 4;

// Room in the slice's progress buffer for `lines` lines of the longest
// kind: only the pages written are ever touched. False when there is no
// memory for it.
bool ProgressRoom(SliceScan& s, std::size_t lines) {
  const std::size_t room = lines * kProgressBytes + 1;
  if (room <= s.progress_room) return true;
  s.progress_room = 0;
  if (!s.progress.Map(room, room >= kHugeProgress)) return false;
  s.progress_room = room;
  return true;
}

// Formats the progress lines of a slice whose first line is `line` and
// whose first entry is `entry`. False when there is no memory for them.
bool FormatSliceProgress(SliceScan& s, std::int64_t entry, std::int64_t line) {
  if (!ProgressRoom(s, s.keys.size())) return false;
  char* const start = reinterpret_cast<char*>(s.progress.data());
  char* p = start;
  ProgressLines lines;
  for (std::uint16_t k : s.keys) {
    p = lines.Write(p, static_cast<std::int32_t>(entry),
                    static_cast<std::int32_t>(line));
    entry += k;
    ++line;
  }
  s.progress_bytes = static_cast<std::size_t>(p - start);
  return true;
}

// Once all slices are scanned and their lists do not fit: unless one was
// refused, those that did not begin to log log all their adds. False when
// one was refused.
bool StartLogging(std::vector<SliceScan>& slices) {
  for (const SliceScan& s : slices) {
    if (s.refused) return false;
  }
  for (SliceScan& s : slices) {
    if (s.logging) continue;
    s.logging = true;
    s.logged_from = s.end;
  }
  return true;
}

}  // namespace

void RunSlices(std::vector<SliceScan>& slices, const StoreSettings& settings,
               std::size_t budget, const std::function<void(SliceScan&)>& scan,
               JoinedLists& joined, WholeDictionary& whole,
               const std::function<void(std::size_t)>& scanned) {
  // Each thread's heap grows in large steps and never gives memory back
  // during the build: every step of a heap stalls the page faults of all
  // threads.
  ::mallopt(M_TOP_PAD, 16 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
  std::atomic<std::size_t> all_held{0};
  // What each slice counted, published once it has scanned: a slice's
  // progress lines begin where the slices before it end.
  struct Count {
    std::int64_t entries = 0, lines = 0;
    bool refused = false;
    std::atomic<bool> ready{false};
  };
  std::unique_ptr<Count[]> counts(new Count[slices.size()]);
  const std::size_t n = slices.size();
  // The slices sized and the block planned, when the threads run together.
  std::atomic<std::size_t> sized{0};
  std::atomic<bool> planned{false};
  std::atomic<bool> lost{false};  // a slice's progress lines had no memory
  // The buckets are copied in shares about equal in bytes, a few a thread.
  const std::size_t shares = n * kSharesPerThread;
  std::atomic<std::size_t> shares_taken{0};
  // What a slice needs is mapped before any thread starts: each mapping
  // made while the others scan holds up their page faults. Only what is
  // written takes memory. A budget below the dictionary's size may be
  // reached, and the adds logged then: about one in 8 bytes. Below a
  // sixteenth of it, the lists of a dictionary of words never fit, and the
  // adds are logged from the start.
  const std::size_t dict_bytes =
      slices.empty() ? 0 : slices.back().end - slices.front().begin;
  for (SliceScan& s : slices) {
    if (budget < dict_bytes) s.log.reserve((s.end - s.begin) / 8 + 64);
    if (budget < dict_bytes / 16) {
      s.logging = true;
      s.logged_from = s.begin;
    }
    s.store =
        std::make_unique<SliceStore>(settings.bucket_count, s.end - s.begin);
    s.all_held_ = &all_held;
    s.budget_ = budget;
    // About one line in 64 bytes; more only costs a copy.
    s.keys.reserve((s.end - s.begin) / 64 + 16);
    s.sizes.reset(
        new std::uint32_t[static_cast<std::size_t>(settings.bucket_count)]);
    if (!ProgressRoom(s, s.keys.capacity())) s.refused = true;
  }
  const auto run = [&](std::size_t i, bool together) {
    SliceScan& s = slices[i];
    if (s.store->ok()) {
      if (!s.logging) s.store->PrepareTable();
      scan(s);
    } else {
      s.refused = true;
    }
    if (!s.refused) {
      for (int b = 0; b < settings.bucket_count; ++b)
        s.sizes[static_cast<std::size_t>(b)] = s.store->ListBytes(b);
    }
    std::int64_t entries = 0;
    for (std::uint16_t k : s.keys) entries += k;
    counts[i].entries = entries;
    counts[i].lines = static_cast<std::int64_t>(s.keys.size());
    counts[i].refused = s.refused;
    counts[i].ready.store(true, std::memory_order_release);
    counts[i].ready.notify_all();
    if (scanned) scanned(i);
    // The last slice to be sized plans the block, while the others format
    // their progress lines; then the threads copy the lists of the buckets,
    // from every slice, a share at a time.
    if (together && sized.fetch_add(1, std::memory_order_acq_rel) + 1 == n) {
      joined.Plan(slices, settings, budget);
      if (!joined.fits_) joined.logged_ = StartLogging(slices);
      planned.store(true, std::memory_order_release);
      planned.notify_all();
    }
    std::int64_t entry = 0, line = 0;
    bool refused = s.refused;
    for (std::size_t j = 0; j < i; ++j) {
      counts[j].ready.wait(false, std::memory_order_acquire);
      entry += counts[j].entries;
      line += counts[j].lines;
      refused = refused || counts[j].refused;
    }
    // A refused scan is run again by one thread: its lines are never shown.
    if (!refused && !FormatSliceProgress(s, entry, line))
      lost.store(true, std::memory_order_relaxed);
    // A thread that is slower, or was the last to scan and is still
    // formatting, takes fewer shares.
    if (together) {
      AwaitTrue(planned);
      if (joined.logged_) {
        s.head.reserve(s.store->held() / 3 + 64);
        s.relogging = true;
        scan(s);
        s.relogging = false;
      }
      std::size_t k;
      while (joined.fits() && (k = shares_taken.fetch_add(
                                   1, std::memory_order_relaxed)) < shares) {
        joined.Copy(slices, joined.ShareStart(k, shares),
                    joined.ShareStart(k + 1, shares));
      }
      // Every slice is scanned. Unmapping the whole dictionary later on
      // one thread takes a millisecond; a slice's part of it is a fraction
      // of that here, beside the others. The spills of logged adds are
      // found again in it.
      if (!joined.logged_) whole.DropPages(s.begin, s.end);
    }
  };
  ForEachSlice(n, run);
  if (!planned.load(std::memory_order_acquire)) {
    // Some slices ran one after the other.
    joined.Plan(slices, settings, budget);
    if (joined.fits()) joined.Copy(slices, 0, settings.bucket_count);
  }
  // Progress lines that could not be formatted would be missing from the
  // console: the one-thread scan runs instead.
  if (lost.load(std::memory_order_relaxed)) {
    joined.fits_ = false;
    joined.logged_ = false;
  }
}

void ReleaseScan(std::vector<SliceScan>& slices, WholeDictionary& whole) {
  for (SliceScan& s : slices) {
    s.store.reset();
    s.head = {};
    s.log = {};
  }
  whole.Release();
}

MappedBlock::~MappedBlock() { Unmap(); }

MappedBlock& MappedBlock::operator=(MappedBlock&& other) noexcept {
  if (this != &other) {
    Unmap();
    std::swap(small_, other.small_);
    std::swap(map_, other.map_);
    std::swap(mapped_, other.mapped_);
    std::swap(data_, other.data_);
  }
  return *this;
}

void MappedBlock::Unmap() {
  if (map_ != nullptr) ::munmap(map_, mapped_);
  small_.reset();
  map_ = nullptr;
  mapped_ = 0;
  data_ = nullptr;
}

bool MappedBlock::Map(std::size_t bytes, bool huge) {
  Unmap();
  bytes = std::max<std::size_t>(bytes, 1);
  if (!huge) {
    small_.reset(new (std::nothrow) std::uint8_t[bytes]);
    data_ = small_.get();
    return data_ != nullptr;
  }
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  const std::size_t mapped = bytes + kHuge;
  void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  const std::uintptr_t at =
      (reinterpret_cast<std::uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
  ::madvise(reinterpret_cast<void*>(at), bytes, MADV_HUGEPAGE);
  map_ = p;
  mapped_ = mapped;
  data_ = reinterpret_cast<std::uint8_t*>(at);
  return true;
}

void JoinedLists::Plan(const std::vector<SliceScan>& slices,
                       const StoreSettings& settings, std::size_t budget) {
  for (const SliceScan& s : slices) {
    if (s.refused || s.logging) return;
  }
  const std::size_t buckets = static_cast<std::size_t>(settings.bucket_count);
  starts_.assign(buckets + 1, 0);
  // The budget rule weighs the buckets that the one-thread scan spills.
  std::size_t all = 0, taken = 0, largest = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    std::size_t bytes = 0;
    for (const SliceScan& s : slices) bytes += s.sizes[b];
    all += bytes;
    if (b < static_cast<std::size_t>(settings.buckets_taken)) {
      taken += bytes;
      largest = std::max(largest, bytes);
    }
    if (all > std::numeric_limits<std::uint32_t>::max()) return;
    starts_[b + 1] = static_cast<std::uint32_t>(all);
  }
  if (taken + largest > budget) return;
  // Every byte of it is written: in huge pages from half of one.
  if (!block_.Map(all, true)) return;
  fits_ = true;
  if (when_planned_) when_planned_();
}

int JoinedLists::ShareStart(std::size_t k, std::size_t n) const {
  const int buckets = static_cast<int>(starts_.size()) - 1;
  if (k >= n) return buckets;
  const std::uint64_t at = std::uint64_t{starts_.back()} * k / n;
  return static_cast<int>(
      std::lower_bound(starts_.begin(), starts_.begin() + buckets, at) -
      starts_.begin());
}

void JoinedLists::Copy(const std::vector<SliceScan>& slices, int from, int to) {
  for (int b = from; b < to; ++b) {
    std::uint8_t* out = block_.data() + starts_[static_cast<std::size_t>(b)];
    for (const SliceScan& s : slices) out = s.store->CopyList(b, out);
  }
}

void WriteProgress(const std::vector<SliceScan>& slices, Console& console) {
  for (const SliceScan& s : slices)
    console.Write(std::string_view(
        reinterpret_cast<const char*>(s.progress.data()), s.progress_bytes));
}

Status JoinedLists::List(int bucket, std::span<const std::uint8_t>* list) {
  const std::size_t b = static_cast<std::size_t>(bucket);
  *list = std::span<const std::uint8_t>(block_.data() + starts_[b],
                                        starts_[b + 1] - starts_[b]);
  return Status::Ok();
}

// A side task is left to the scheduler: placed, it would begin on the core
// of a scan thread.
SideTask::SideTask(std::function<void()> task) : task_(std::move(task)) {
  running_ = StartThread(&thread_, Run, this, 0);
}

SideTask::~SideTask() { Join(); }

void SideTask::Join() {
  if (running_) {
    ::pthread_join(thread_, nullptr);
  } else if (task_) {
    task_();
  }
  running_ = false;
  task_ = nullptr;
}

void* SideTask::Run(void* self) {
  static_cast<SideTask*>(self)->task_();
  return nullptr;
}

}  // namespace store
