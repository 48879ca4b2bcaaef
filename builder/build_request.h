// What a build is asked to do: the one value a program hands its builder,
// in place of a list of arguments.
#ifndef BUILDER_BUILD_REQUEST_H_
#define BUILDER_BUILD_REQUEST_H_

#include <cstddef>
#include <string>

#include "builder/scan_report.h"

namespace builder {

// The budget and the least slice have no defaults here: each program takes
// them from the settings its build gives its main() alone (STORE_BUDGET and
// SCAN_CHUNK_BYTES), which the tests' variants of a program set otherwise,
// so no two parts of one program can see two values.
struct BuildRequest {
  std::string dictionary;  // the EDICT file
  std::string index;       // the index file to write
  std::size_t budget = 0;  // bytes the store may hold
  // With more than one thread the dictionary is scanned in slices of at
  // least `least_slice` bytes at once, where that gives the same bytes.
  int threads = 1;
  std::size_t least_slice = 0;
  // Where the build says how it scanned, when given.
  ScanReport* report = nullptr;
};

}  // namespace builder

#endif  // BUILDER_BUILD_REQUEST_H_
