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

#include "store/console.h"

namespace fuzz_util {

// Moves into a fresh directory of its own, once per process: the builders
// write their run and group files into the current directory.
void EnterScratchDirectory();

void WriteFile(const std::string& path, const std::uint8_t* data,
               std::size_t size);
std::string ReadFile(const std::string& path);

// A console whose output goes nowhere.
store::Console& Silent();

// What `run` prints on a console of its own, byte for byte.
std::string Captured(const std::function<void(store::Console&)>& run);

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
