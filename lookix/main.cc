// LOOKIX: looks words up through the index files of an EDICT dictionary,
// and checks the files against the dictionary.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "lookix/options.h"
#include "lookix/subcommands.h"

namespace lookix {
namespace {

int Run(const Options& o) {
  switch (o.command) {
    case Command::kCheck:
      return CheckAll(o);
    case Command::kKanji:
      return KanjiAll(o);
    case Command::kRead:
      return ReadAll(o);
    case Command::kLookUp:
      break;
  }
  return LookUpAll(o);
}

int Main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "serve") == 0) return Serve(argc, argv);
  Options o;
  int status = ParseOptions(argc, argv, &o);
  // A look-up that asks more memory than there is fails as any other.
  try {
    if (status < 0) status = Run(o);
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    std::fputs("LOOKIX: not enough memory for this look-up\n", stderr);
    status = 2;
  }
  // One way out: whatever was printed must have reached standard output.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "LOOKIX: can't write to standard output: %s\n",
                 std::strerror(errno));
    return 2;
  }
  return status;
}

}  // namespace
}  // namespace lookix

int main(int argc, char** argv) { return lookix::Main(argc, argv); }
