// What the fuzz targets share: a private working directory, files in and
// out of it, a silent console, and the lists of an index file.
#ifndef FUZZ_FUZZ_UTIL_H_
#define FUZZ_FUZZ_UTIL_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/slices.h"
#include "builder/bucket_store.h"
#include "builder/build_request.h"

namespace fuzz_util {

// Moves into a fresh directory of its own, once per process, in memory
// (/dev/shm) where there is one: the builders write their run and group
// files into the current directory, and each input writes a dictionary and
// reads an index back.
void EnterScratchDirectory();

void WriteFile(const std::string& path, const std::uint8_t* data,
               std::size_t size);
std::string ReadFile(const std::string& path);

// The programs' settings, as their build makes them by default.
inline constexpr std::size_t kStoreBudget = 64 << 20;
inline constexpr std::size_t kScanChunkBytes = 256 << 10;

// The build of "EDICT" into `index` with a store of `budget` bytes, on
// `threads` threads in slices of at least `slice` bytes.
inline builder::BuildRequest Request(const char* index,
                                     std::size_t budget = kStoreBudget,
                                     int threads = 1,
                                     std::size_t slice = kScanChunkBytes) {
  builder::BuildRequest r;
  r.dictionary = "EDICT";
  r.index = index;
  r.budget = budget;
  r.threads = threads;
  r.least_slice = slice;
  return r;
}

// A console whose output goes nowhere.
base::Console& Silent();

// What `run` prints on a console of its own, byte for byte.
std::string Captured(const std::function<void(base::Console&)>& run);

// Stops the run with a message when `ok` is false: a finding.
inline void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
  }
}

// Record `k` of an index file whose table has `entries` entries: its
// bytes, a `prefix_bytes` prefix (the Lead of a kanji record) and then its
// list of 3-byte offsets. Requires the table to ascend inside the file and
// the record to be of that shape. Reads no more than the two entries and
// the record: the tables have thousands of records, mostly empty, and the
// targets look at each once per input.
std::string_view RecordBytes(std::string_view file, std::size_t entries,
                             std::size_t k, std::size_t prefix_bytes);

// The offsets of a list's bytes (a record past its prefix).
std::vector<std::uint32_t> Offsets(std::string_view list);

// The offsets with repeats side by side taken out.
std::vector<std::uint32_t> WithoutRepeats(std::vector<std::uint32_t> v);

}  // namespace fuzz_util

#endif  // FUZZ_FUZZ_UTIL_H_
