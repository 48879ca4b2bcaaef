#include "check/check.h"

#include <cstdio>
#include <cstdlib>

#include "base/status.h"
#include "base/threads.h"
#include "lookix/subcommands.h"

namespace lookix {

// The dictionary is read on as many threads as the builders scan it.
int CheckAll(const Options& o) {
  CheckScan scan;
  scan.least_slice = SCAN_CHUNK_BYTES;  // set by the build for LOOKIX alone
  base::Status s = base::ScanThreads("LOOKIX: ", &scan.threads);
  if (!s.ok()) {
    std::fputs(s.Line("LOOKIX").c_str(), stderr);
    return 2;
  }
  CheckRead read;
  const int status = CheckSet(o.set, stdout, stderr, scan, &read);
  // As the builders say how they scanned it.
  const char* report = std::getenv("INDEX_REPORT");
  if (report != nullptr && *report != '\0' && read.slices > 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "LOOKIX: read the dictionary in %zu %s on %zu %s\n",
                 read.slices, read.slices == 1 ? "slice" : "slices",
                 read.threads, read.threads == 1 ? "thread" : "threads");
  }
  return status;
}

}  // namespace lookix
