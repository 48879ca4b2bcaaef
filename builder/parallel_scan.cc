#include "builder/parallel_scan.h"

#include <malloc.h>

#include <string_view>

#include "base/slices.h"
#include "base/threads.h"

namespace builder {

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
  const std::size_t room = lines * base::kProgressBytes + 1;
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
  base::ProgressLines lines;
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

std::vector<SliceScan> MakeSlices(std::string_view dict, int threads,
                                  std::size_t least_bytes) {
  const std::vector<base::LineSlice> cuts =
      base::LineSlices(dict, threads, least_bytes);
  std::vector<SliceScan> slices;
  if (cuts.size() < 2) return slices;
  slices.resize(cuts.size());
  for (std::size_t i = 0; i < slices.size(); ++i) {
    slices[i].begin = cuts[i].begin;
    slices[i].end = cuts[i].end;
  }
  return slices;
}

std::size_t SliceRunner::Run(std::vector<SliceScan>& slices,
                             base::MappedFile& dict, JoinedLists& joined,
                             const Scan& scan, const Scanned& scanned) {
  slices_ = &slices;
  dict_ = &dict;
  joined_ = &joined;
  scan_ = &scan;
  scanned_ = &scanned;
  // Each thread's heap grows in large steps and never gives memory back
  // during the build: every step of a heap stalls the page faults of all
  // threads.
  ::mallopt(M_TOP_PAD, 16 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
  const std::size_t n = slices.size();
  counts_.reset(new Count[n]);
  shares_ = n * kSharesPerThread;
  const std::size_t dict_bytes =
      slices.empty() ? 0 : slices.back().end - slices.front().begin;
  for (SliceScan& s : slices) Prepare(s, dict_bytes);
  const std::size_t threads = base::RunOnThreads(
      n, [this](std::size_t i, bool together) { RunSlice(i, together); });
  if (!planned_.load(std::memory_order_acquire)) {
    // Some slices ran one after the other.
    joined.Plan(slices, settings_, budget_);
    if (joined.fits()) joined.Copy(slices, 0, settings_.bucket_count);
  }
  // Progress lines that could not be formatted would be missing from the
  // console: the one-thread scan runs instead.
  if (lost_.load(std::memory_order_relaxed)) {
    joined.fits_ = false;
    joined.logged_ = false;
  }
  return threads;
}

// What a slice needs is mapped before any thread starts: each mapping made
// while the others scan holds up their page faults. Only what is written
// takes memory. A budget below the dictionary's size may be reached, and
// the adds logged then: about one in 8 bytes. Below a sixteenth of it, the
// lists of a dictionary of words never fit, and the adds are logged from
// the start.
void SliceRunner::Prepare(SliceScan& s, std::size_t dict_bytes) {
  if (budget_ < dict_bytes) s.log.reserve((s.end - s.begin) / 8 + 64);
  if (budget_ < dict_bytes / 16) {
    s.logging = true;
    s.logged_from = s.begin;
  }
  s.store =
      std::make_unique<SliceStore>(settings_.bucket_count, s.end - s.begin);
  s.all_held_ = &all_held_;
  s.budget_ = budget_;
  // About one line in 64 bytes; more only costs a copy.
  s.keys.reserve((s.end - s.begin) / 64 + 16);
  s.sizes.reset(
      new std::uint32_t[static_cast<std::size_t>(settings_.bucket_count)]);
  if (!ProgressRoom(s, s.keys.capacity())) s.refused = true;
}

void SliceRunner::RunSlice(std::size_t i, bool together) {
  SliceScan& s = (*slices_)[i];
  if (s.store->ok()) {
    if (!s.logging) s.store->PrepareTable();
    (*scan_)(s);
  } else {
    s.refused = true;
  }
  if (!s.refused) {
    for (int b = 0; b < settings_.bucket_count; ++b)
      s.sizes[static_cast<std::size_t>(b)] = s.store->ListBytes(b);
  }
  Publish(i);
  if (*scanned_) (*scanned_)(i);
  // The last slice to be sized plans the block, while the others format
  // their progress lines; then the threads copy the lists of the buckets,
  // from every slice, a share at a time.
  if (together &&
      sized_.fetch_add(1, std::memory_order_acq_rel) + 1 == slices_->size())
    PlanJoin();
  FormatProgress(i);
  if (together) JoinShares(s);
}

void SliceRunner::Publish(std::size_t i) {
  const SliceScan& s = (*slices_)[i];
  std::int64_t entries = 0;
  for (std::uint16_t k : s.keys) entries += k;
  Count& c = counts_[i];
  c.entries = entries;
  c.lines = static_cast<std::int64_t>(s.keys.size());
  c.refused = s.refused;
  c.ready.store(true, std::memory_order_release);
  c.ready.notify_all();
}

void SliceRunner::PlanJoin() {
  joined_->Plan(*slices_, settings_, budget_);
  if (!joined_->fits_) joined_->logged_ = StartLogging(*slices_);
  planned_.store(true, std::memory_order_release);
  planned_.notify_all();
}

void SliceRunner::FormatProgress(std::size_t i) {
  SliceScan& s = (*slices_)[i];
  std::int64_t entry = 0, line = 0;
  bool refused = s.refused;
  for (std::size_t j = 0; j < i; ++j) {
    counts_[j].ready.wait(false, std::memory_order_acquire);
    entry += counts_[j].entries;
    line += counts_[j].lines;
    refused = refused || counts_[j].refused;
  }
  // A refused scan is run again by one thread: its lines are never shown.
  if (!refused && !FormatSliceProgress(s, entry, line))
    lost_.store(true, std::memory_order_relaxed);
}

// A thread that is slower, or was the last to scan and is still
// formatting, takes fewer shares.
void SliceRunner::JoinShares(SliceScan& s) {
  base::AwaitTrue(planned_);
  if (joined_->logged_) {
    s.head.reserve(s.store->held() / 3 + 64);
    s.relogging = true;
    (*scan_)(s);
    s.relogging = false;
  }
  std::size_t k;
  while (joined_->fits() && (k = shares_taken_.fetch_add(
                                 1, std::memory_order_relaxed)) < shares_) {
    joined_->Copy(*slices_, joined_->ShareStart(k, shares_),
                  joined_->ShareStart(k + 1, shares_));
  }
  // Every slice is scanned. Unmapping the whole dictionary later on one
  // thread takes a millisecond; a slice's part of it is a fraction of that
  // here, beside the others. The spills of logged adds are found again in
  // it.
  if (!joined_->logged_) dict_->DropPages(s.begin, s.end);
}

void ReleaseScan(std::vector<SliceScan>& slices, base::MappedFile& dict) {
  for (SliceScan& s : slices) {
    s.store.reset();
    s.head = {};
    s.log = {};
  }
  dict.Unmap();
}

void WriteProgress(const std::vector<SliceScan>& slices,
                   base::Console& console) {
  for (const SliceScan& s : slices)
    console.Write(std::string_view(
        reinterpret_cast<const char*>(s.progress.data()), s.progress_bytes));
}

}  // namespace builder
