// build-dictionary-set [--words FILE] [--names FILE] [--computing FILE] DIR:
// builds in DIR the set of the dictionaries given (by default those Debian
// installs), every line of each searchable: each dictionary cut into parts
// that the index files address, both indexes of every part built at once,
// the set's SET written and all of it checked. DIR keeps the set it holds
// until the new one is whole, and is then replaced by it in one step. Only
// what a build made is ever replaced or removed: DIR must be new, empty or
// a set (set_folder.h), and of what is beside it, only the folders stopped
// builds left (work_folder.h).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/mapped_file.h"
#include "base/program_dir.h"
#include "base/status.h"
#include "base/version.h"
#include "base/write_all.h"
#include "fit/input.h"
#include "fit/parts.h"
#include "fit/set_folder.h"
#include "fit/work_folder.h"
#include "fit/write_whole.h"

namespace {

constexpr char kPrefix[] = "build-dictionary-set: ";

// Less room than this on the disk of a part after a builder failed, and
// the disk is full: the builder had more than that to write.
constexpr unsigned long long kFullDiskBytes = 1 << 20;

constexpr char kUsage[] =
    "Usage: build-dictionary-set [options] DIR\n"
    "\n"
    "Builds in DIR the set of dictionaries that LOOKIX searches together,\n"
    "every line of each: a dictionary larger than the 16777215 bytes the\n"
    "index files address is cut into parts, each an EDICT of its own that\n"
    "begins with the dictionary's first line, with its GLOSIX.DIC and\n"
    "KANTIX.DIC, in DIR/KIND/1, DIR/KIND/2, ...; the words are fitted first,\n"
    "as fit-dictionary fits them, and the lines the fit leaves out follow in\n"
    "parts of their own. DIR/SET describes the set, and DIR/EDICT,\n"
    "GLOSIX.DIC and KANTIX.DIC are the fitted words, for MOJIKA. Every part\n"
    "is built at once and checked; DIR keeps the set it holds until the new\n"
    "one is whole, and is replaced by it in one step. DIR is new, empty, or\n"
    "a set built before: a folder that holds anything else is refused and\n"
    "left as it is. What a build stopped before its end left beside DIR,\n"
    "the next build removes.\n"
    "\n"
    "Options:\n"
    "      --words FILE      the dictionary of words (default\n"
    "                        /usr/share/edict/edict, package edict)\n"
    "      --names FILE      the dictionary of names (default\n"
    "                        /usr/share/edict/enamdict, package enamdict)\n"
    "      --computing FILE  the dictionary of computing terms (default\n"
    "                        /usr/share/edict/compdic, package edict)\n"
    "  -h, --help            show this help\n"
    "      --version         show the version\n"
    "A dictionary that no option names is left out when it is not\n"
    "installed; one named must be there.\n"
    "\n"
    "Exit status: 0 when the set was built, 1 when a build failed (DIR is as\n"
    "it was), 2 on bad arguments, a DIR that holds more than a set, or a\n"
    "dictionary that is no EDICT in EUC-JP.\n";

struct Source {
  const char* kind;
  std::string path;
  bool named = false;
  bool after_fit = false;  // the words: what MOJIKA reads first
};

int UsageError(const std::string& what) {
  std::fprintf(stderr, "%s%s\nTry 'build-dictionary-set --help'.\n", kPrefix,
               what.c_str());
  return 2;
}

// A program run in `dir` with `args` and INDEX_THREADS=threads, its output
// in `log`: its process. Everything the child needs is made before the
// fork, as the other threads' locks may be held in the child.
pid_t Start(const std::string& program, const std::vector<std::string>& args,
            const std::string& dir, const std::string& log, int threads) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"INDEX_THREADS=" + std::to_string(threads)};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "INDEX_THREADS=", 14) != 0) env.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Spawned, not forked: a fork would copy the maps of the dictionaries
  // being cut, and a spawn shares them until the program runs.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(),
                    envp.data()) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for `pid`: whether it ended with status 0.
bool Ended(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The last lines of `log`, to tell why a build failed.
std::string Tail(const std::string& log) {
  base::MappedFile file;
  if (!file.Open(log, "").ok()) return "";
  std::string text(file.bytes());
  std::replace(text.begin(), text.end(), '\r', '\n');
  // The last few hundred bytes, from a line's start.
  if (text.size() > 400) {
    const std::size_t lf = text.find('\n', text.size() - 400);
    text.erase(0, lf == std::string::npos ? text.size() - 400 : lf + 1);
  }
  return text;
}

// Runs `program` with `args` in `dir` and waits for it; its fault, if it
// fails, with the end of what it printed.
base::Status Run(const std::string& program,
                 const std::vector<std::string>& args, const std::string& dir,
                 int threads) {
  const std::string log =
      dir + "/" + program.substr(program.rfind('/') + 1) + ".log";
  const pid_t pid = Start(program, args, dir, log, threads);
  if (pid > 0 && Ended(pid)) {
    ::unlink(log.c_str());
    return base::Status::Ok();
  }
  // The builders' own message for a write that fails says "Disk Full" or
  // not; the folder's disk tells which, and a full disk fills the log too.
  struct statvfs fs;
  const bool full = ::statvfs(dir.c_str(), &fs) == 0 &&
                    fs.f_bavail * fs.f_frsize < kFullDiskBytes;
  return base::Status::Error(base::Format(
      "%s%s in %s failed%s:\n%s", kPrefix, program.c_str(), dir.c_str(),
      full ? " (the disk is full)" : "", Tail(log).c_str()));
}

// `path` as one word of SET, whose words stand between blanks: a blank,
// a control character and '%' written as '%' and two hex digits.
std::string SetWord(const std::string& path) {
  std::string word;
  for (const char c : path) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= ' ' || b == '%' || b == 0x7F) {
      word += base::Format("%%%02X", b);
    } else {
      word += c;
    }
  }
  return word;
}

// Writes DIR/SET.
base::Status WriteSet(const std::string& work,
                      const std::vector<Source>& sources,
                      const std::vector<std::size_t>& parts) {
  std::string text =
      "# The dictionaries of this set, one a line: its kind, the file it was\n"
      "# cut from, and the folders of its parts, each with EDICT, GLOSIX.DIC\n"
      "# and KANTIX.DIC (a blank in a file's name written %20). Made by\n"
      "# build-dictionary-set.\n";
  for (std::size_t i = 0; i < sources.size(); ++i) {
    text += std::string(sources[i].kind) + " " + SetWord(sources[i].path);
    for (std::size_t p = 1; p <= parts[i]; ++p)
      text += " " + std::string(sources[i].kind) + "/" + std::to_string(p);
    text += "\n";
  }
  return fit::WriteWhole(work + "/SET", {text}, kPrefix);
}

// One dictionary of the set: cut into parts, and each part's indexes built
// and checked, each part's builders at once.
struct DictionaryBuild {
  const Source* source;
  std::size_t parts = 0;
  int status = 0;  // as the program's
  base::Status fault = base::Status::Ok();
};

void BuildDictionary(const std::string& work, const std::string& bin, int cores,
                     std::size_t all_bytes, DictionaryBuild* d) {
  const Source& src = *d->source;
  base::MappedFile input;
  d->fault = fit::OpenDictionary(src.path, kPrefix, &input);
  if (!d->fault.ok()) {
    d->status = 1;
    return;
  }
  std::string why;
  std::vector<fit::Part> cut;
  if (!fit::LooksLikeEdict(input.bytes(), src.path, &why) ||
      !fit::CutParts(input.bytes(), src.after_fit, &cut, &why)) {
    d->fault = base::Status::Error(
        base::Format("%s%s: %s; the set is not built\n", kPrefix,
                     src.path.c_str(), why.c_str()));
    d->status = 2;
    return;
  }
  d->parts = cut.size();
  d->fault = fit::WriteParts(work + "/" + src.kind, cut, kPrefix);
  if (!d->fault.ok()) {
    d->status = 1;
    return;
  }
  // Each part's share of the cores, by its size among all the set's.
  std::vector<std::thread> builds;
  std::vector<base::Status> faults(cut.size(), base::Status::Ok());
  for (std::size_t p = 0; p < cut.size(); ++p) {
    std::size_t bytes = 0;
    for (std::string_view piece : cut[p]) bytes += piece.size();
    const int threads = std::max(
        1, static_cast<int>(static_cast<double>(cores) * bytes / all_bytes));
    const std::string folder =
        work + "/" + src.kind + "/" + std::to_string(p + 1);
    builds.emplace_back([&, p, threads, folder] {
      base::Status s = base::Status::Ok();
      std::thread kantix([&] { s = Run(bin + "KANTIX", {}, folder, threads); });
      base::Status g = Run(bin + "GLOSIX", {}, folder, threads);
      kantix.join();
      if (g.ok()) g = s;
      // The part as LOOKIX reads it, all of it checked.
      if (g.ok())
        g = Run(
            bin + "LOOKIX",
            {"check", "-d", "EDICT", "-e", "GLOSIX.DIC", "-j", "KANTIX.DIC"},
            folder, threads);
      faults[p] = g;
    });
  }
  for (std::thread& t : builds) t.join();
  for (const base::Status& f : faults) {
    if (!f.ok()) {
      d->fault = f;
      d->status = 1;
      return;
    }
  }
}

// Builds the set in `work`: 2 when a dictionary is no EDICT, 1 when a
// build fails.
int Build(const std::string& work, const std::vector<Source>& sources,
          base::Status* status) {
  // The builders are installed beside this program.
  const std::string bin = base::ProgramDir();
  const int cores = static_cast<int>(
      std::clamp(std::thread::hardware_concurrency(), 1u, 64u));
  std::size_t all_bytes = 0;
  for (const Source& s : sources) {
    struct stat st;
    if (::stat(s.path.c_str(), &st) == 0)
      all_bytes += static_cast<std::size_t>(st.st_size);
  }
  all_bytes = std::max<std::size_t>(all_bytes, 1);
  std::vector<DictionaryBuild> builds(sources.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    builds[i].source = &sources[i];
    threads.emplace_back(BuildDictionary, std::cref(work), std::cref(bin),
                         cores, all_bytes, &builds[i]);
  }
  for (std::thread& t : threads) t.join();
  int worst = 0;
  std::vector<std::size_t> parts;
  for (const DictionaryBuild& d : builds) {
    if (d.status > worst) {
      worst = d.status;
      *status = d.fault;
    }
    parts.push_back(d.parts);
  }
  if (worst != 0) return worst;
  *status = WriteSet(work, sources, parts);
  if (!status->ok()) return 1;
  // The fitted words, where MOJIKA and LOOKIX look for the three files.
  if (sources[0].after_fit) {
    for (const char* name : {"EDICT", "GLOSIX.DIC", "KANTIX.DIC"}) {
      if (::symlink((std::string("words/1/") + name).c_str(),
                    (work + "/" + name).c_str()) != 0) {
        *status = base::Status::Error(
            base::Format("%scan't make %s/%s: %s\n", kPrefix, work.c_str(),
                         name, base::WriteFailure(errno).c_str()));
        return 1;
      }
    }
  }
  return 0;
}

// Reads the arguments into `sources` and `dir`: the exit status when the
// program is done (help, version, a usage error), else -1.
int ReadArguments(int argc, char** argv, std::vector<Source>* sources,
                  std::string* dir) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return std::fflush(stdout) == 0 ? 0 : 2;
    }
    if (a == "--version") {
      std::printf("build-dictionary-set %s\n", base::kVersion);
      return std::fflush(stdout) == 0 ? 0 : 2;
    }
    bool taken = false;
    for (Source& s : *sources) {
      if (a == std::string("--") + s.kind) {
        if (i + 1 >= argc)
          return UsageError("option " + std::string(a) + " needs a file name");
        s.path = argv[++i];
        s.named = true;
        taken = true;
      }
    }
    if (taken) continue;
    if (a.starts_with("-") && a != "-")
      return UsageError("unknown option " + std::string(a));
    if (!dir->empty()) return UsageError("one DIR only");
    *dir = std::string(a);
  }
  if (dir->empty()) return UsageError("DIR is needed");
  while (dir->size() > 1 && dir->back() == '/') dir->pop_back();
  return -1;
}

// The dictionaries of `sources` that are there, into `present`: the exit
// status when the set cannot be built, else -1. One an option named must
// be there; another is left out, and said so.
int Present(const std::vector<Source>& sources, std::vector<Source>* present) {
  for (const Source& s : sources) {
    if (const std::string why = fit::NotAFile(s.path, kPrefix); !why.empty()) {
      std::fputs(why.c_str(), stderr);
      return 2;
    }
    if (::access(s.path.c_str(), R_OK) == 0) {
      present->push_back(s);
    } else if (s.named) {
      std::fprintf(stderr, "%s%s: %s\n", kPrefix, s.path.c_str(),
                   std::strerror(errno));
      return 2;
    } else {
      std::fprintf(stderr, "%sno %s: the set has no dictionary of %s\n",
                   kPrefix, s.path.c_str(), s.kind);
    }
  }
  if (present->empty()) {
    std::fprintf(stderr,
                 "%sno dictionary to build (apt-get install edict enamdict)\n",
                 kPrefix);
    return 1;
  }
  return -1;
}

// The folder the set goes in: `dir`, or where `dir` leads when it is a
// link. 2, with why in *s, when it is no folder to build a set in: a file,
// or a folder that holds anything but a set a build made.
int CheckTarget(std::string* dir, base::Status* s) {
  struct stat st;
  if (::lstat(dir->c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    std::error_code ec;
    const std::filesystem::path to = std::filesystem::canonical(*dir, ec);
    if (!ec) *dir = to.string();
  }
  fit::FolderLook look;
  *s = fit::LookAt(*dir, &look, kPrefix);
  if (!s->ok()) return 2;
  if (look.what == fit::FolderLook::What::kNotFolder) {
    *s = base::Status::Error(base::Format(
        "%s%s is not a folder: name a new folder, an empty one or one that "
        "holds a set built before\n",
        kPrefix, dir->c_str()));
    return 2;
  }
  if (look.what == fit::FolderLook::What::kForeign) {
    *s = base::Status::Error(base::Format(
        "%s%s holds what is no set's: %s.\n"
        "%sa set is built only in a new folder, an empty one or one that "
        "holds a set built before; nothing in %s is changed: name a new "
        "folder\n",
        kPrefix, dir->c_str(), fit::FewOf(look.foreign).c_str(), kPrefix,
        dir->c_str()));
    return 2;
  }
  return 0;
}

// Puts the set built in `work` in DIR's place at once, the old one where
// the new was (or makes DIR, when there was none), and removes the old:
// the exit status, the fault in *s.
int PutInPlace(const std::string& dir, fit::WorkFolder& work, base::Status* s,
               std::string* notes) {
  // DIR again, just before: what came into it meanwhile stays there.
  fit::FolderLook look;
  *s = fit::LookAt(dir, &look, kPrefix);
  if (s->ok() && (look.what == fit::FolderLook::What::kForeign ||
                  look.what == fit::FolderLook::What::kNotFolder)) {
    *s = base::Status::Error(base::Format(
        "%s%s changed while the set was built, and now holds what is no "
        "set's: %s; the new set is not put in its place\n",
        kPrefix, dir.c_str(),
        look.foreign.empty() ? "a file" : fit::FewOf(look.foreign).c_str()));
  }
  if (!s->ok()) return 1;
  work.DropMarker();
  if (::renameat2(AT_FDCWD, work.path().c_str(), AT_FDCWD, dir.c_str(),
                  RENAME_EXCHANGE) != 0) {
    if (errno == ENOENT && ::rename(work.path().c_str(), dir.c_str()) == 0)
      return 0;
    *s = base::Status::Error(base::Format("%scan't put the set in %s: %s\n",
                                          kPrefix, dir.c_str(),
                                          base::WriteFailure(errno).c_str()));
    return 1;
  }
  if (!fit::RemoveOwnSet(work.path())) {
    *notes += base::Format(
        "%s%s is kept: it holds what came into %s while the set was built\n",
        kPrefix, work.path().c_str(), dir.c_str());
  }
  return 0;
}

// Builds the set of `present` beside `dir`, first removing what stopped
// builds left there, and puts it in place: the exit status, the fault in
// *s, what is worth saying besides in *notes.
int BuildInPlace(const std::string& dir, const std::vector<Source>& present,
                 base::Status* s, std::string* notes) {
  fit::RemoveLeftovers(dir, kPrefix, notes);
  fit::WorkFolder work;
  *s = work.Make(dir, kPrefix);
  if (!s->ok()) return 1;
  int status = Build(work.path(), present, s);
  if (status == 0) status = PutInPlace(dir, work, s, notes);
  if (status != 0) work.Remove();
  return status;
}

int Main(int argc, char** argv) {
  std::vector<Source> sources = {
      {"words", "/usr/share/edict/edict", false, true},
      {"names", "/usr/share/edict/enamdict"},
      {"computing", "/usr/share/edict/compdic"},
  };
  std::string dir;
  if (const int done = ReadArguments(argc, argv, &sources, &dir); done >= 0)
    return done;
  std::vector<Source> present;
  if (const int done = Present(sources, &present); done >= 0) return done;
  ::signal(SIGXFSZ, SIG_IGN);
  // Its builders run in the parts' folders: every path from the root.
  std::error_code ec;
  const std::string where = dir;
  dir = std::filesystem::absolute(dir, ec).lexically_normal().string();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  base::Status s = base::Status::Ok();
  if (const int refused = CheckTarget(&dir, &s); refused != 0) {
    std::fputs(s.message().c_str(), stderr);
    return refused;
  }
  std::filesystem::create_directories(std::filesystem::path(dir).parent_path(),
                                      ec);
  std::string notes;
  const int status = BuildInPlace(dir, present, &s, &notes);
  std::fputs(notes.c_str(), stderr);
  if (!s.ok()) {
    std::fputs(s.message().c_str(), stderr);
    return status;
  }
  std::printf("%sbuilt the set of", kPrefix);
  for (std::size_t i = 0; i < present.size(); ++i)
    std::printf("%s %s", i == 0 ? "" : ",", present[i].path.c_str());
  std::printf(" in %s\n", where.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return Main(argc, argv); }
