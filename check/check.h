// LOOKIX check: the dictionary and both index files compared against each
// other and against their layouts.
#ifndef CHECK_CHECK_H_
#define CHECK_CHECK_H_

#include <cstddef>
#include <cstdio>
#include <string>

#include "reader/dictionary_set.h"

namespace lookix {

// How the dictionary is read: on up to `threads` threads, in slices of at
// least `least_slice` bytes (the program's is a setting made at build
// time, as the builders' is). What is printed is the same whatever they
// are.
struct CheckScan {
  int threads = 1;
  std::size_t least_slice = 0;
};

// How the check read the dictionary: in how many slices, on how many
// threads. The same is printed either way, so nothing else shows it.
struct CheckRead {
  std::size_t slices = 0;
  std::size_t threads = 0;
};

// Writes each problem found (up to a limit per file) to `out`, or one line
// saying what was checked and that all is well. Returns 0 when all is well,
// 1 when a problem was found, 2 when a file cannot be read (its message goes
// to `err`).
// How it read the dictionary goes to *read, when given.
int Check(const FilePaths& files, std::FILE* out, std::FILE* err,
          const CheckScan& scan, CheckRead* read = nullptr);

// Check() of every part of `set`, one after the other, each part's report
// naming its files; and, for a dictionary of several parts, that each
// begins with its first part's first line. Returns the worst status of
// them: 2 when a file cannot be read, else 1 when a problem was found.
int CheckSet(const SetPaths& set, std::FILE* out, std::FILE* err,
             const CheckScan& scan, CheckRead* read = nullptr);

}  // namespace lookix

#endif  // CHECK_CHECK_H_
