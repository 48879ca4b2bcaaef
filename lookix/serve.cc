#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/program_dir.h"
#include "lookix/subcommands.h"

namespace lookix {

namespace {
constexpr char kServerName[] = "lookix-serve";
}  // namespace

// The server is a program of its own, so that a look-up on the command
// line never loads the HTTP library and what it brings.
int Serve(int argc, char** argv) {
  std::vector<std::string> candidates;
  if (const std::string here = base::ProgramDir(); !here.empty())
    candidates.push_back(here + kServerName);
  candidates.push_back(std::string(LOOKIX_SERVER_DIR) + "/" + kServerName);
  std::vector<char*> args(argv, argv + argc);
  args.push_back(nullptr);
  for (const std::string& path : candidates) {
    args[0] = const_cast<char*>(path.c_str());
    ::execv(path.c_str(), args.data());
  }
  std::fprintf(stderr, "LOOKIX: serve: can't run %s: %s\n",
               candidates.back().c_str(), std::strerror(errno));
  return 2;
}

}  // namespace lookix
