#include "builder/logged_spills.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/coding.h"
#include "base/threads.h"
#include "format/line_pieces.h"

namespace builder {

namespace {

// Above every offset of a dictionary: the last offset of an empty list.
constexpr std::uint32_t kNoOffset = 0xFFFFFFFF;

}  // namespace

template <typename F>
void LoggedSpills::ForAdds(std::size_t from, std::size_t to, F f) const {
  for (std::size_t p = 0; p < parts_.size() && from < to; ++p) {
    const std::size_t begin = part_starts_[p];
    const std::size_t end = begin + parts_[p].size();
    if (end <= from) continue;
    const std::size_t stop = std::min(end, to);
    for (std::size_t g = from; g < stop; ++g) f(parts_[p][g - begin]);
    from = stop;
  }
}

const LoggedAdd& LoggedSpills::At(std::size_t g, std::size_t* part) const {
  std::size_t p = static_cast<std::size_t>(
      std::upper_bound(part_starts_.begin(), part_starts_.end(), g) -
      part_starts_.begin() - 1);
  // Empty parts begin where the next one does.
  while (g - part_starts_[p] >= parts_[p].size()) ++p;
  *part = p;
  return parts_[p][g - part_starts_[p]];
}

bool LoggedSpills::Plan(const std::vector<SliceScan>& slices,
                        const StoreSettings& settings, std::size_t budget) {
  settings_ = settings;
  parts_.clear();
  part_starts_.clear();
  spills_.clear();
  adds_ = 0;
  for (const SliceScan& s : slices) {
    for (const std::vector<LoggedAdd>* part : {&s.head, &s.log}) {
      part_starts_.push_back(adds_);
      parts_.emplace_back(*part);
      adds_ += part->size();
    }
  }
  // The store, as far as the budget sees it: each list's bytes and its
  // last offset. Offsets come in ascending order, so an offset already in
  // a list is its last.
  struct Bucket {
    std::uint32_t size = 0, last = kNoOffset;
  };
  std::vector<Bucket> store(static_cast<std::size_t>(settings.bucket_count));
  const std::size_t taken = static_cast<std::size_t>(settings.buckets_taken);
  const bool duplicate_takes_block = settings.duplicate_takes_block;
  std::size_t held = 0;
  // An add as the store takes it; false when it refuses it.
  const auto take = [&](Bucket& b, std::uint32_t offset) {
    if (b.last == offset)
      return !duplicate_takes_block || held + b.size <= budget;
    if (held + b.size + 3 > budget) return false;
    b.size += 3;
    b.last = offset;
    held += 3;
    return true;
  };
  for (std::size_t p = 0; p < parts_.size(); ++p) {
    const LoggedAdd* const first = parts_[p].data();
    const LoggedAdd* const end = first + parts_[p].size();
    for (const LoggedAdd* a = first; a != end; ++a) {
      Bucket& b = store[static_cast<std::size_t>(a->key)];
      if (take(b, a->offset)) continue;
      // Refused: the store is spilled and the add made once more. Refused
      // again, the one-thread scan stops, and so it does at the spill that
      // would make too many run files.
      if (spills_.size() + 1 >= kMaxRunFiles) return false;
      spills_.push_back(part_starts_[p] + static_cast<std::size_t>(a - first));
      for (std::size_t i = 0; i < taken; ++i) {
        held -= store[i].size;
        store[i] = Bucket();
      }
      if (!take(b, a->offset)) return false;
    }
  }
  return true;
}

bool LoggedSpills::WriteRun(std::size_t r, const RunSet& runs, bool* made) {
  const std::size_t taken = static_cast<std::size_t>(settings_.buckets_taken);
  const std::size_t from = r == 0 ? 0 : spills_[r - 1];
  const std::size_t to = r < spills_.size() ? spills_[r] : adds_;
  std::vector<std::uint32_t>& starts = runs_[r].starts;
  std::vector<std::uint8_t>& bytes = runs_[r].bytes;
  starts.resize(taken + 1);
  // Each bucket's list of the run, an offset once: counted, then placed.
  struct Bucket {
    std::uint32_t at = 0, last = kNoOffset;
  };
  std::vector<Bucket> buckets(taken);
  Bucket* const bucket = buckets.data();
  ForAdds(from, to, [bucket, taken](const LoggedAdd& a) {
    const std::size_t b = static_cast<std::size_t>(a.key);
    if (b >= taken || bucket[b].last == a.offset) return;
    bucket[b].at += 3;
    bucket[b].last = a.offset;
  });
  starts[0] = 0;
  for (std::size_t b = 0; b < taken; ++b) {
    starts[b + 1] = starts[b] + bucket[b].at;
    bucket[b] = {starts[b], kNoOffset};
  }
  bytes.resize(starts[taken]);
  std::uint8_t* const out = bytes.data();
  ForAdds(from, to, [bucket, taken, out](const LoggedAdd& a) {
    const std::size_t b = static_cast<std::size_t>(a.key);
    if (b >= taken || bucket[b].last == a.offset) return;
    base::EncodeFixed24(out + bucket[b].at, a.offset);
    bucket[b].at += 3;
    bucket[b].last = a.offset;
  });
  // What the store holds at the end is spilled later, or written in one
  // pass.
  if (r == spills_.size()) return true;
  return runs
      .SpillLists(
          static_cast<int>(r),
          [&](int i) -> std::span<const std::uint8_t> {
            const std::size_t b = static_cast<std::size_t>(i);
            if (b >= taken) return {};
            return {bytes.data() + starts[b], starts[b + 1] - starts[b]};
          },
          made)
      .ok();
}

bool LoggedSpills::WriteRuns(RunSet& runs) {
  // The runs of the spills, and what the store holds at the end.
  const std::size_t n = spills_.size();
  runs_.assign(n + 1, Run());
  std::unique_ptr<bool[]> written(new bool[n + 1]()), made(new bool[n + 1]());
  std::atomic<std::size_t> next{0};
  const auto write = [&] {
    for (std::size_t r; (r = next.fetch_add(1)) <= n;)
      written[r] = WriteRun(r, runs, &made[r]);
  };
  {
    std::vector<std::unique_ptr<base::SideTask>> writers;
    for (std::size_t w = 0; w < n && w + 1 < base::kMaxScanThreads; ++w)
      writers.push_back(std::make_unique<base::SideTask>(write));
    write();
  }
  bool ok = true;
  for (std::size_t r = 0; r <= n; ++r) ok = ok && written[r];
  for (std::size_t r = 0; r < n && ok; ++r)
    ok = runs.AddWritten(static_cast<int>(r)).ok();
  if (!ok) {
    // Made new, so none was there before.
    runs.Remove();
    for (std::size_t r = 0; r < n; ++r)
      if (made[r]) std::remove(runs.Name(static_cast<int>(r)).c_str());
  }
  return ok;
}

base::Status LoggedSpills::LastRun::List(int bucket,
                                         std::span<const std::uint8_t>* list) {
  const std::size_t b = static_cast<std::size_t>(bucket);
  *list = std::span<const std::uint8_t>(run->bytes.data() + run->starts[b],
                                        run->starts[b + 1] - run->starts[b]);
  return base::Status::Ok();
}

ListSource& LoggedSpills::left() {
  last_.run = &runs_.back();
  return last_;
}

base::Status LoggedSpills::List(int bucket,
                                std::span<const std::uint8_t>* list) {
  const std::size_t b = static_cast<std::size_t>(bucket);
  joined_.clear();
  for (const Run& run : runs_) {
    joined_.insert(joined_.end(), run.bytes.begin() + run.starts[b],
                   run.bytes.begin() + run.starts[b + 1]);
  }
  *list = std::span<const std::uint8_t>(joined_.data(), joined_.size());
  return base::Status::Ok();
}

void LoggedSpills::WriteProgress(std::string_view dict,
                                 const std::vector<SliceScan>& slices,
                                 RunSet& runs, base::Console& console) const {
  std::size_t slice = 0;
  std::size_t written = 0;  // bytes of the slice's progress lines written
  // The piece of the slice that the walk has come to.
  std::size_t piece_at = slices.empty() ? 0 : slices[0].begin;
  std::size_t piece = 0, lines_written = 0;
  const auto progress = [&](std::size_t i) {
    return std::string_view(
        reinterpret_cast<const char*>(slices[i].progress.data()),
        slices[i].progress_bytes);
  };
  for (std::size_t k = 0; k < spills_.size(); ++k) {
    std::size_t part = 0;
    const LoggedAdd& a = At(spills_[k], &part);
    const std::size_t i = part / 2;
    for (; slice < i; ++slice) {
      console.Write(progress(slice).substr(written));
      written = 0;
      piece_at = slices[slice + 1].begin;
      piece = 0;
      lines_written = 0;
    }
    const SliceScan& s = slices[i];
    while (piece_at < a.offset) {
      piece_at += format::PieceLength(dict.substr(piece_at, s.end - piece_at));
      ++piece;
    }
    // The progress lines up to the piece's own, each ending in '\r'.
    const std::string_view lines = progress(i);
    std::size_t end = written;
    for (; lines_written <= piece; ++lines_written) {
      const void* cr =
          std::memchr(lines.data() + end, '\r', lines.size() - end);
      end = static_cast<std::size_t>(static_cast<const char*>(cr) -
                                     lines.data()) +
            1;
    }
    console.Write(lines.substr(written, end - written));
    written = end;
    runs.ShowSpill(static_cast<int>(k));
  }
  for (; slice < slices.size(); ++slice) {
    console.Write(progress(slice).substr(written));
    written = 0;
  }
}

}  // namespace builder
