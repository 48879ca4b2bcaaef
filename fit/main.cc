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

namespace {

constexpr char kUsage[] =
    "Usage: fit-dictionary [options] IN OUT\n"
    "\n"
    "Writes to OUT the EDICT dictionary IN, cut to at most 16777215 bytes,\n"
    "the most the index files can address. Whole lines are left out, the\n"
    "rarest kinds and the longest first; the first line, every common word\n"
    "(marked (P)) and a line for every first character of a headword are\n"
    "always kept. A dictionary that fits is copied as it is. OUT is written\n"
    "whole or not at all.\n"
    "\n"
    "Options:\n"
    "      --dropped FILE  write the lines left out to FILE, in their order\n"
    "      --prefix        keep the longest prefix that ends at a line feed\n"
    "                      instead (for dictionaries without EDICT's markers)\n"
    "  -h, --help          show this help\n"
    "      --version       show the version\n"
    "\n"
    "Exit status: 0 when OUT was written, 1 when it was not, 2 on bad\n"
    "arguments.\n";

int UsageError(const std::string& what) {
  std::fprintf(stderr, "fit-dictionary: %s\nTry 'fit-dictionary --help'.\n",
               what.c_str());
  return 2;
}

// Writes all of `pieces` to `fd`; 0 or the error number.
int WriteAll(int fd, const std::vector<std::string_view>& pieces) {
  return base::WriteAll(fd, pieces) ? 0 : errno;
}

base::Status CantWrite(const std::string& path, int err) {
  return base::Status::Error(
      base::Format("fit-dictionary: can't write %s: %s\n", path.c_str(),
                   std::strerror(err)));
}

// Writes `pieces` to a new file beside `path` and renames it to `path`, so
// that `path` is either its old self or all of the pieces; on a failure the
// new file is removed. A device or a pipe (/dev/stdout, say) is written
// straight, as there is nothing to rename over it.
base::Status WriteWhole(const std::string& path,
                        const std::vector<std::string_view>& pieces) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 &&
      (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return CantWrite(path, errno);
    int err = WriteAll(fd, pieces);
    if (::close(fd) != 0 && err == 0) err = errno;
    return err == 0 ? base::Status::Ok() : CantWrite(path, err);
  }
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    return base::Status::Error(
        base::Format("fit-dictionary: can't create a file beside %s: %s\n",
                     path.c_str(), std::strerror(errno)));
  }
  int err = 0;
  // mkstemp makes the file private; a dictionary is for every user, as a
  // file made by any other program would be.
  mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, 0666 & ~mask) != 0) err = errno;
#ifdef __linux__
  // The file's blocks taken at once, not as its pages are written back: the
  // rename over an older file then need not push this one out first, which
  // costs more than writing it. Only a hint: the writes say what fails.
  std::size_t total = 0;
  for (std::string_view piece : pieces) total += piece.size();
  if (err == 0 && total > 0)
    (void)::fallocate(fd, 0, 0, static_cast<off_t>(total));
#endif
  if (err == 0) err = WriteAll(fd, pieces);
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return CantWrite(path, err);
  }
  return base::Status::Ok();
}

int Main(int argc, char** argv) {
  bool prefix = false;
  std::string dropped_path;
  std::string names[2];
  int positional = 0;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (options_end || a.empty() || a[0] != '-' || a == "-") {
      if (positional == 2) return UsageError("too many arguments");
      names[positional++] = std::string(a);
    } else if (a == "--") {
      options_end = true;
    } else if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return std::fflush(stdout) == 0 ? 0 : 2;
    } else if (a == "--version") {
      std::printf("fit-dictionary %s\n", base::kVersion);
      return std::fflush(stdout) == 0 ? 0 : 2;
    } else if (a == "--prefix") {
      prefix = true;
    } else if (a == "--dropped") {
      if (i + 1 >= argc)
        return UsageError("option --dropped needs a file name");
      dropped_path = argv[++i];
    } else {
      return UsageError("unknown option " + std::string(a));
    }
  }
  if (positional < 2) return UsageError("IN and OUT are both needed");
  // Past a file-size limit a write fails rather than ending the program,
  // which would leave the temporary file behind.
  ::signal(SIGXFSZ, SIG_IGN);

  base::MappedFile input;
  base::Status s = input.Open(
      names[0], "fit-dictionary: ", base::MappedFile::Kind::kReadOthers);
  const std::string_view dict = input.bytes();
  fit::FitPlan plan;
  if (s.ok()) {
    plan = prefix ? fit::PlanPrefix(dict) : fit::PlanFit(dict);
    if (!plan.fits) s = base::Status::Error(fit::Report(plan, names[0]));
  }
  if (s.ok()) {
    s = WriteWhole(names[1], fit::Pieces(dict, plan, false));
  }
  if (s.ok() && !dropped_path.empty()) {
    s = WriteWhole(dropped_path, fit::Pieces(dict, plan, true));
  }
  if (!s.ok()) {
    std::fputs(s.message().c_str(), stderr);
    return 1;
  }
  std::fputs(fit::Report(plan, names[0]).c_str(), stderr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return Main(argc, argv); }
