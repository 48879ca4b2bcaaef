// fit-dictionary [--prefix] [--dropped FILE] IN OUT: writes to OUT the
// dictionary IN cut to the size the index files can address.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/mapped_file.h"
#include "base/status.h"
#include "base/version.h"
#include "base/write_all.h"
#include "fit/fit_dictionary.h"
#include "fit/input.h"
#include "fit/parts.h"
#include "fit/write_whole.h"
#include "format/edict_encoding.h"

namespace {

// Handed to the fit functions to begin their messages with, which are then printed as they stand.
constexpr char kPrefix[] = "fit-dictionary: ";

constexpr char kUsage[] =
    "Usage: fit-dictionary [options] IN OUT\n"
    "       fit-dictionary --parts DIR [--fit] IN\n"
    "\n"
    "Writes to OUT the EDICT dictionary IN, cut to at most 16777215 bytes,\n"
    "the most the index files can address. Whole lines are left out, the\n"
    "rarest kinds and the longest first; the first line, every common word\n"
    "(marked (P)) and a line for every first character of a headword are\n"
    "always kept. A dictionary that fits is copied as it is. OUT is written\n"
    "whole or not at all. IN is a regular file: a pipe or a device is\n"
    "refused.\n"
    "\n"
    "Options:\n"
    "      --dropped FILE  write the lines left out to FILE, in their order\n"
    "      --prefix        keep the longest prefix that ends at a line feed\n"
    "                      instead (for dictionaries without EDICT's markers)\n"
    "      --parts DIR     cut IN into parts that each fit, every line in one\n"
    "                      of them, in order, each beginning with IN's first\n"
    "                      line, in DIR/1/EDICT, DIR/2/EDICT, ...: as few as\n"
    "                      hold IN, of about one size. DIR is new, and made\n"
    "                      whole or not at all\n"
    "      --fit           with --parts: part 1 is IN fitted, as OUT would "
    "be,\n"
    "                      and the parts after it the lines it leaves out\n"
    "  -h, --help          show this help\n"
    "      --version       show the version\n"
    "\n"
    "Exit status: 0 when OUT (or DIR) was written, 1 when it was not, 2 on "
    "bad\n"
    "arguments, an IN in UTF-8 (to be converted to EUC-JP first: the\n"
    "message says how) or, with --parts, no EDICT dictionary.\n";

// Returns the exit code, so a caller can report and leave in one statement.
int UsageError(const std::string& what) {
  std::fprintf(stderr, "fit-dictionary: %s\nTry 'fit-dictionary --help'.\n",
               what.c_str());
  return 2;
}

// fit-dictionary --parts DIR [--fit] IN.
int CutIntoParts(const std::string& dir, bool after_fit,
                 const std::string& in) {
  // The parts are stretches of this mapping, not copies, so it has to stay open until WriteParts
  // is done.
  base::MappedFile input;
  base::Status s = fit::OpenDictionary(in, kPrefix, &input);
  if (!s.ok()) {
    std::fputs(s.message().c_str(), stderr);
    return 1;
  }
  std::string why;
  std::vector<fit::Part> parts;
  // The order matters: the cut is tried only on what passed as EDICT, and whichever of the two
  // fails has filled why. Both failures exit with 2, before DIR is touched.
  if (!fit::LooksLikeEdict(input.bytes(), in, &why) ||
      !fit::CutParts(input.bytes(), after_fit, &parts, &why)) {
    std::fprintf(stderr, "fit-dictionary: %s: %s; no part is written\n",
                 in.c_str(), why.c_str());
    return 2;
  }
  s = fit::WriteParts(dir, parts, kPrefix);
  if (!s.ok()) {
    std::fputs(s.message().c_str(), stderr);
    return 1;
  }
  // The byte count is IN's own, not the sum of the parts: with several parts, each later one
  // repeats the first line, so together they are larger.
  std::fprintf(stderr, "fit-dictionary: %s: %zu bytes in %zu %s in %s\n",
               in.c_str(), input.size(), parts.size(),
               parts.size() == 1 ? "part" : "parts", dir.c_str());
  return 0;
}

// What the command line asks for.
struct Args {
  bool prefix = false;
  bool after_fit = false;
  std::string dropped_path;
  std::string parts_dir;
  std::string names[2];
  // How many of names are filled, 0 to 2. A third name is refused before it is stored, so the
  // index into names never passes 1.
  int positional = 0;
};

// Reads the command line into *args. Returns -1 to go on, or the exit
// code when it is wrong or asked for help or the version.
int ParseArgs(int argc, char** argv, Args* args) {
  // Set by "--"; every argument after it is a name, even one that begins with '-'.
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // A lone "-" and an empty argument count as names. The test for empty has to come before a[0],
    // which an empty view does not have.
    if (options_end || a.empty() || a[0] != '-' || a == "-") {
      if (args->positional == 2) return UsageError("too many arguments");
      args->names[args->positional++] = std::string(a);
    } else if (a == "--") {
      options_end = true;
    } else if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      // Output to stdout may still be buffered, so only the flush shows whether it could be
      // written; a failure exits with 2.
      return std::fflush(stdout) == 0 ? 0 : 2;
    } else if (a == "--version") {
      std::printf("fit-dictionary %s\n", base::kVersion);
      return std::fflush(stdout) == 0 ? 0 : 2;
    } else if (a == "--prefix") {
      args->prefix = true;
    } else if (a == "--fit") {
      args->after_fit = true;
    } else if (a == "--parts") {
      // The next argument is taken as the value whatever it looks like: in "--parts --fit IN" the
      // folder is named "--fit", and after_fit stays false. The same goes for --dropped.
      if (i + 1 >= argc) return UsageError("option --parts needs a folder");
      args->parts_dir = argv[++i];
    } else if (a == "--dropped") {
      if (i + 1 >= argc)
        return UsageError("option --dropped needs a file name");
      args->dropped_path = argv[++i];
    } else {
      return UsageError("unknown option " + std::string(a));
    }
  }
  // Exit codes are 0 or more, so Main tells "go on" from "stop" by the sign alone.
  return -1;
}

// Fits IN into OUT (and what is left out into the dropped file).
int FitWhole(const Args& args) {
  const std::string& in = args.names[0];
  base::MappedFile input;
  // From here on s carries the first failure: each later step runs only while it is ok, so one
  // message is printed at the end and nothing is written after an error.
  base::Status s = fit::OpenDictionary(in, kPrefix, &input);
  const std::string_view dict = input.bytes();
  if (s.ok()) {
    // Copied or cut, a dictionary in another encoding is indexed as bytes
    // that no look-up reads.
    const format::EncodingGuess g = format::GuessEncoding(dict);
    // Leaves directly instead of through s, because a wrong encoding exits with 2, as a bad
    // argument does, while the failures collected in s exit with 1.
    if (g.encoding != format::Encoding::kEucJp) {
      std::fprintf(stderr, "%s%s: %s; no file is written\n", kPrefix,
                   in.c_str(), format::NotEucJp(in).c_str());
      return 2;
    }
  }
  fit::FitPlan plan;
  if (s.ok()) {
    plan = args.prefix ? fit::PlanPrefix(dict) : fit::PlanFit(dict);
    // When the lines that must stay exceed the limit, the report itself becomes the error message,
    // and OUT is not written.
    if (!plan.fits) s = base::Status::Error(fit::Report(plan, in));
  }
  if (s.ok()) {
    // Pieces gives views into the mapped input, so input must outlive both writes.
    s = fit::WriteWhole(args.names[1], fit::Pieces(dict, plan, false), kPrefix);
  }
  // Comes after OUT, so a failure to write OUT leaves the dropped file unwritten too.
  if (s.ok() && !args.dropped_path.empty()) {
    s = fit::WriteWhole(args.dropped_path, fit::Pieces(dict, plan, true),
                        kPrefix);
  }
  if (!s.ok()) {
    std::fputs(s.message().c_str(), stderr);
    return 1;
  }
  // The report goes to stderr on success as well; stdout is used for the help and the version
  // only.
  std::fputs(fit::Report(plan, in).c_str(), stderr);
  return 0;
}

// Checks here the combinations ParseArgs cannot judge while reading, since options may stand in
// any order: "--fit" is fine before or after "--parts DIR". No file is opened until all checks
// have passed.
int Main(int argc, char** argv) {
  Args args;
  const int rc = ParseArgs(argc, argv, &args);
  if (rc >= 0) return rc;
  if (!args.parts_dir.empty()) {
    if (args.positional != 1) return UsageError("--parts takes IN alone");
    if (args.prefix || !args.dropped_path.empty())
      return UsageError("--parts cuts with --fit or in order alone");
    ::signal(SIGXFSZ, SIG_IGN);
    return CutIntoParts(args.parts_dir, args.after_fit, args.names[0]);
  }
  if (args.after_fit) return UsageError("--fit goes with --parts");
  // More than two names were refused in ParseArgs, so past this line there are exactly two.
  if (args.positional < 2) return UsageError("IN and OUT are both needed");
  // Past a file-size limit a write fails rather than ending the program,
  // which would leave the temporary file behind.
  ::signal(SIGXFSZ, SIG_IGN);
  return FitWhole(args);
}

}  // namespace

int main(int argc, char** argv) { return Main(argc, argv); }
