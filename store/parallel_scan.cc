#include "store/parallel_scan.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "store/layout.h"

namespace store {

namespace {

// Runs f(i) for i in 0 to n - 1, one thread each.
void ForEachSlice(std::size_t n, const std::function<void(std::size_t)>& f) {
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < n; ++i) threads.emplace_back(f, i);
  if (n > 0) f(0);
  for (std::thread& t : threads) t.join();
}

// Slices allocate for their own lists only: a smaller first block keeps
// many stores of nearly empty buckets within the memory of one.
constexpr std::size_t kSliceFirstBlock = 48;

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

void RunSlices(std::vector<SliceScan>& slices, const StoreSettings& settings,
               std::size_t budget,
               const std::function<void(SliceScan&)>& scan) {
  // Each thread's heap grows in large steps and never gives memory back
  // during the build: every step of a heap stalls the page faults of all
  // threads.
  ::mallopt(M_TOP_PAD, 16 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
  std::atomic<std::size_t> all_held{0};
  const auto run = [&](SliceScan& s) {
    s.store = std::make_unique<BucketStore>(settings, budget, kSliceFirstBlock);
    s.all_held_ = &all_held;
    s.budget_ = budget;
    scan(s);
    // The writer reads every list of every slice: from one block a slice
    // rather than from tens of thousands.
    const int buckets = settings.bucket_count;
    s.ends.resize(static_cast<std::size_t>(buckets));
    s.lists.reserve(s.store->held());
    for (int b = 0; b < buckets; ++b) {
      std::span<const std::uint8_t> list = s.store->List(b);
      s.lists.insert(s.lists.end(), list.begin(), list.end());
      s.ends[static_cast<std::size_t>(b)] =
          static_cast<std::uint32_t>(s.lists.size());
    }
    s.store.reset();
  };
  ForEachSlice(slices.size(), [&](std::size_t i) { run(slices[i]); });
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
  // Where each slice's lines begin: the entries and lines before it.
  const std::size_t n = slices.size();
  std::vector<std::int64_t> entry(n + 1, 0), line(n + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    std::int64_t keys = 0;
    for (std::uint16_t k : slices[i].keys) keys += k;
    entry[i + 1] = entry[i] + keys;
    line[i + 1] = line[i] + static_cast<std::int64_t>(slices[i].keys.size());
  }
  // Each slice's lines into a buffer of its own, with room for the longest
  // line each: only the pages written are ever touched.
  std::vector<std::unique_ptr<char[]>> text(n);
  std::vector<std::size_t> bytes(n);
  ForEachSlice(n, [&](std::size_t i) {
    std::int64_t e = entry[i], l = line[i];
    text[i].reset(new char[slices[i].keys.size() * kProgressBytes + 1]);
    char* p = text[i].get();
    for (std::uint16_t k : slices[i].keys) {
      p = FormatProgress(p, static_cast<std::int32_t>(e),
                         static_cast<std::int32_t>(l));
      e += k;
      ++l;
    }
    bytes[i] = static_cast<std::size_t>(p - text[i].get());
  });
  for (std::size_t i = 0; i < n; ++i)
    console.Write(std::string_view(text[i].get(), bytes[i]));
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

}  // namespace store
