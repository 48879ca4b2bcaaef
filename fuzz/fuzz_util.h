// What the fuzz targets share: a private working directory, files in and
// out of it, a silent console, and the lists of an index file.
#ifndef FUZZ_FUZZ_UTIL_H_
#define FUZZ_FUZZ_UTIL_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/slices.h"
#include "builder/bucket_store.h"
#include "builder/build_request.h"

namespace fuzz_util {

// Moves into a fresh directory of its own, once per process: the builders
// write their run and group files into the current directory.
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

struct Record {
  std::string prefix;                  // the Lead of a kanji record
  std::vector<std::uint32_t> offsets;  // the list
};

// The records of an index file whose table has `entries` entries, of which
// the first `records` are records with a `prefix_bytes` prefix. Requires the
// table to ascend inside the file.
std::vector<Record> Records(const std::string& file, std::size_t entries,
                            std::size_t records, std::size_t prefix_bytes);

// The offsets with repeats side by side taken out.
std::vector<std::uint32_t> WithoutRepeats(std::vector<std::uint32_t> v);

}  // namespace fuzz_util

#endif  // FUZZ_FUZZ_UTIL_H_
