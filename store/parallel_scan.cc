#include "store/parallel_scan.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "store/layout.h"

namespace store {

namespace {

// Starts body(arg) on a new thread. With `elsewhere` the thread is started
// on another core than this one and then left free to move: a process that
// has just begun looks idle to the scheduler, which puts its first new
// thread beside it, and one of the two then waits a millisecond or more for
// a core. Later threads find the idle cores themselves.
bool StartThread(pthread_t* thread, void* (*body)(void*), void* arg,
                 bool elsewhere) {
  pthread_attr_t attr;
  if (::pthread_attr_init(&attr) != 0) return false;
  cpu_set_t allowed;
  bool placed = false;
  if (elsewhere && ::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int here = ::sched_getcpu();
    for (int c = 1; here >= 0 && c < CPU_SETSIZE && !placed; ++c) {
      const int core = (here + c) % CPU_SETSIZE;
      if (!CPU_ISSET(core, &allowed)) continue;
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

struct SliceThread {
  const std::function<void(std::size_t)>* f;
  std::size_t i;
  pthread_t thread;
};

void* RunSliceThread(void* arg) {
  const SliceThread* t = static_cast<const SliceThread*>(arg);
  (*t->f)(t->i);
  return nullptr;
}

// Runs f(i) for i in 0 to n - 1, one thread each. A thread that cannot be
// started leaves its slices to this one.
void ForEachSlice(std::size_t n, const std::function<void(std::size_t)>& f) {
  std::vector<SliceThread> threads(n);
  std::size_t started = 1;
  while (started < n) {
    threads[started] = {&f, started, {}};
    if (!StartThread(&threads[started].thread, RunSliceThread,
                     &threads[started], started == 1)) {
      break;
    }
    ++started;
  }
  if (n > 0) f(0);
  for (std::size_t i = started; i < n; ++i) f(i);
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
                  map_.Map(fd, static_cast<std::size_t>(st.st_size), true);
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

// Formats the progress lines of a slice whose first line is `line` and
// whose first entry is `entry`, into a buffer with room for the longest
// line each: only the pages written are ever touched.
void FormatSliceProgress(SliceScan& s, std::int64_t entry, std::int64_t line) {
  s.progress.reset(new char[s.keys.size() * kProgressBytes + 1]);
  char* p = s.progress.get();
  ProgressLines lines;
  for (std::uint16_t k : s.keys) {
    p = lines.Write(p, static_cast<std::int32_t>(entry),
                    static_cast<std::int32_t>(line));
    entry += k;
    ++line;
  }
  s.progress_bytes = static_cast<std::size_t>(p - s.progress.get());
}

}  // namespace

void RunSlices(std::vector<SliceScan>& slices, const StoreSettings& settings,
               std::size_t budget, const std::function<void(SliceScan&)>& scan,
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
  const auto run = [&](std::size_t i) {
    SliceScan& s = slices[i];
    s.store =
        std::make_unique<SliceStore>(settings.bucket_count, s.end - s.begin);
    s.all_held_ = &all_held;
    s.budget_ = budget;
    // About one line in 64 bytes; more only costs a copy.
    s.keys.reserve((s.end - s.begin) / 64 + 16);
    if (s.store->ok()) {
      scan(s);
    } else {
      s.refused = true;
    }
    std::int64_t entries = 0;
    for (std::uint16_t k : s.keys) entries += k;
    counts[i].entries = entries;
    counts[i].lines = static_cast<std::int64_t>(s.keys.size());
    counts[i].refused = s.refused;
    counts[i].ready.store(true, std::memory_order_release);
    counts[i].ready.notify_all();
    if (scanned) scanned(i);
    // The writer reads every list of every slice: from one block a slice
    // rather than from tens of thousands.
    const int buckets = settings.bucket_count;
    s.ends.resize(static_cast<std::size_t>(buckets));
    s.lists.reserve(s.store->held());
    for (int b = 0; b < buckets; ++b) {
      s.store->AppendList(b, s.lists);
      s.ends[static_cast<std::size_t>(b)] =
          static_cast<std::uint32_t>(s.lists.size());
    }
    s.store.reset();
    std::int64_t entry = 0, line = 0;
    bool refused = s.refused;
    for (std::size_t j = 0; j < i; ++j) {
      counts[j].ready.wait(false, std::memory_order_acquire);
      entry += counts[j].entries;
      line += counts[j].lines;
      refused = refused || counts[j].refused;
    }
    // A refused scan is run again by one thread: its lines are never shown.
    if (!refused) FormatSliceProgress(s, entry, line);
  };
  ForEachSlice(slices.size(), run);
}

std::span<const std::uint8_t> SliceScan::List(int bucket) const {
  const std::size_t b = static_cast<std::size_t>(bucket);
  const std::uint32_t from = b == 0 ? 0 : ends[b - 1];
  return {lists.data() + from, ends[b] - from};
}

bool FitsWithoutSpill(const std::vector<SliceScan>& slices, int buckets,
                      std::size_t budget) {
  std::size_t all = 0, largest = 0;
  for (const SliceScan& s : slices) {
    if (s.refused) return false;
  }
  for (int b = 0; b < buckets; ++b) {
    std::size_t bytes = 0;
    for (const SliceScan& s : slices) bytes += s.List(b).size();
    all += bytes;
    largest = std::max(largest, bytes);
  }
  return all + largest <= budget;
}

void WriteProgress(const std::vector<SliceScan>& slices, Console& console) {
  for (const SliceScan& s : slices)
    console.Write(std::string_view(s.progress.get(), s.progress_bytes));
}

Status SliceLists::List(int bucket, std::span<const std::uint8_t>* list) {
  joined_.clear();
  for (const SliceScan& s : slices_) {
    std::span<const std::uint8_t> part = s.List(bucket);
    joined_.insert(joined_.end(), part.begin(), part.end());
  }
  *list = std::span<const std::uint8_t>(joined_.data(), joined_.size());
  return Status::Ok();
}

SideTask::SideTask(std::function<void()> task) : task_(std::move(task)) {
  running_ = StartThread(&thread_, Run, this, true);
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
