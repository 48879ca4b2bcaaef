/*
 * Turns a scan report into one phrase: the one-thread path gives its reason and leaves out the
 * counts, while the other two differ only in their ending.
 */
#include "builder/scan_report.h"

namespace builder {

std::string Describe(const ScanReport& r) {
  if (r.path == ScanReport::Path::kOneThread)
    return "scanned on one thread: " + r.why;
  return "scanned in " + std::to_string(r.slices) + " slices on " +
         std::to_string(r.threads) +
         (r.threads == 1 ? " thread, " : " threads, ") +
         (r.path == ScanReport::Path::kSlices
              ? "the index written from their lists"
              : "the spills found again from their logged adds");
}

}  // namespace builder
