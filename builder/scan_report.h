// How a build scanned its dictionary: on one thread, and why, or in slices
// on threads, and how their lists reached the index. The files and the
// console are the same bytes either way, so nothing else shows it: a
// builder says it on standard error when INDEX_REPORT is set, for whoever
// tunes INDEX_THREADS, and the tests make sure of the path they mean.
#ifndef BUILDER_SCAN_REPORT_H_
#define BUILDER_SCAN_REPORT_H_

#include <cstddef>
#include <string>

namespace builder {

struct ScanReport {
  enum class Path {
    kOneThread,     // the one-thread scan, for `why`
    kSlices,        // the index written from the slices' lists
    kLoggedSpills,  // the one-thread scan's spills found from logged adds
  };
  Path path = Path::kOneThread;
  std::string why = "INDEX_THREADS is 1";
  std::size_t slices = 0;   // scanned in parallel
  std::size_t threads = 0;  // that scanned them: fewer when some failed
};

// "scanned in 8 slices on 8 threads, the index written from their lists",
// or "scanned on one thread: the dictionary is not a regular file".
std::string Describe(const ScanReport& report);

}  // namespace builder

#endif  // BUILDER_SCAN_REPORT_H_
