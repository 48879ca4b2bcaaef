// The one way into and out of a builder program: its command line made a
// request, the build run, and its failure, if any, printed on the console
// after everything the build printed, with exit status 1.
#ifndef BUILDER_PROGRAM_H_
#define BUILDER_PROGRAM_H_

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "base/console.h"
#include "base/status.h"
#include "base/threads.h"
#include "builder/build_request.h"
#include "builder/scan_report.h"
#include "format/file_names.h"

namespace builder {

// What tells one builder program from the other.
struct ProgramSettings {
  const char* name;        // "GLOSIX"
  const char* prefix;      // of its messages: "GLOSIX: "
  const char* index_name;  // the index it writes when none is named
  std::size_t budget;      // the store's, as its build sets it
  std::size_t least_slice;
};

// `build(request, console)` for "PROGRAM [DICTIONARY [INDEX ...]]". With
// INDEX_REPORT set, says on standard error how the dictionary was scanned.
template <typename Build>
int BuilderMain(int argc, char** argv, const ProgramSettings& program,
                Build&& build) {
  base::Console console;
  BuildRequest request;
  request.dictionary = argc > 1 ? argv[1] : format::kDictionaryName;
  request.index = argc > 2 ? argv[2] : program.index_name;
  request.budget = program.budget;
  request.least_slice = program.least_slice;
  ScanReport report;
  const char* wanted = std::getenv("INDEX_REPORT");
  if (wanted != nullptr && *wanted != '\0') request.report = &report;
  base::Status s = base::ScanThreads(program.prefix, &request.threads);
  if (s.ok()) s = build(request, console);
  if (!s.ok()) console.Write(s.message());
  console.Flush();
  if (request.report != nullptr) {
    std::fprintf(stderr, "%s: %s\n", program.name, Describe(report).c_str());
    std::fflush(stderr);
  }
  return s.ok() ? 0 : 1;
}

}  // namespace builder

#endif  // BUILDER_PROGRAM_H_
