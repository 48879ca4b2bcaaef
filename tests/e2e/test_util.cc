/*
 * Runs a program in a child process and gives back its exit status and everything it wrote, with
 * standard output either a pipe or a pseudo-terminal. RunProgram and RunOnTerminal take the same
 * path: the child wires up its descriptors, enters the directory and ends in ExecProgram, while
 * the parent closes its copies of the child's ends, drains both streams at once and only then
 * reaps the child. A child that cannot enter its directory or set up its terminal exits with 126.
 * ProgramTest's helpers build and check scratch directories through RunProgram; the rest encode
 * integers, load the installed dictionary once and match patterns.
 */
#include "tests/e2e/test_util.h"

#include <fcntl.h>
#include <regex.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "base/coding.h"
#include "base/write_all.h"
#include "fit/fit_dictionary.h"

namespace testing_util {

// Variant("GLOSIX", 4096) names GLOSIX_4096 in TEST_BIN_DIR.
std::string Variant(const std::string& program, int budget) {
  return std::string(TEST_BIN_DIR) + "/" + program + "_" +
         std::to_string(budget);
}

namespace {

// Reads until end of file or an error other than EINTR, and treats the two alike. End of file
// comes only when no process holds the write end, so the parent must close its own copy before it
// calls this.
std::string Drain(int fd) {
  std::string out;
  char buf[65536];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace

// Standard input is not redirected: the program shares the test's own.
RunResult RunOnTerminal(const std::string& program,
                        const std::vector<std::string>& args,
                        const std::string& dir,
                        const std::vector<std::string>& env,
                        unsigned short columns) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  int err_pipe[2];
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
      ::pipe(err_pipe) != 0) {
    ADD_FAILURE() << "no terminal to run on";
    return {};
  }
  // Copied at once, since ptsname may return a static buffer that a later call overwrites.
  const std::string slave_name = ::ptsname(master);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int slave = ::open(slave_name.c_str(), O_RDWR);
    struct termios raw;
    // Raw mode turns off output processing, which would otherwise turn each "\n" into "\r\n" and
    // spoil a comparison byte for byte.
    if (slave < 0 || ::tcgetattr(slave, &raw) != 0) ::_exit(126);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    if (columns > 0) {
      struct winsize size {};
      size.ws_row = 24;
      size.ws_col = columns;
      if (::ioctl(slave, TIOCSWINSZ, &size) != 0) ::_exit(126);
    }
    ::dup2(slave, 1);
    ::dup2(err_pipe[1], 2);
    ::close(slave);
    ::close(master);
    ::close(err_pipe[0]);
    ::close(err_pipe[1]);
    // This comes before the exec, so a relative program path with a slash in it is looked up from
    // `dir`.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    for (const std::string& e : env) {
      // Splits at the first '=' alone: "A=b=c" sets A to "b=c", "A=" sets it to nothing, and "A"
      // removes it.
      const std::size_t eq = e.find('=');
      if (eq == std::string::npos) {
        ::unsetenv(e.c_str());
      } else {
        ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
      }
    }
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    ExecProgram(std::move(words));
  }
  ::close(err_pipe[1]);
  RunResult r;
  // Both streams are read at the same time. Were one read to its end first, a program that filled
  // the other would block, and neither side would go on.
  std::thread err_reader([&] { r.err = Drain(err_pipe[0]); });
  // The terminal's side reads until the program's side closes: EIO.
  r.out = Drain(master);
  err_reader.join();
  ::close(master);
  ::close(err_pipe[0]);
  // The wait follows the reads, because a child blocked on a full pipe would never exit.
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// `words` needs at least the program's name. The pointers in argv lead into its strings, so it
// must not change once they are taken; a name without a slash is searched for on PATH.
void ExecProgram(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

RunResult RunProgram(const std::string& program,
                     const std::vector<std::string>& args,
                     const std::string& dir, const RunOptions& options) {
  int out_pipe[2], err_pipe[2], in_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0 || ::pipe(in_pipe) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    // The originals go once they are duplicated. A child that kept in_pipe[1] would hold its own
    // input open and never see the end of it.
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1],
                   in_pipe[0], in_pipe[1]}) {
      ::close(fd);
    }
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    // Negative means no limit, while 0 lets no file grow at all. The limit and an ignored signal
    // both outlast the exec; with SIGXFSZ ignored, a write past the limit fails with EFBIG instead
    // of killing the program.
    if (options.file_size_limit >= 0) {
      ::signal(SIGXFSZ, options.file_size_signal ? SIG_DFL : SIG_IGN);
      struct rlimit lim;
      lim.rlim_cur = lim.rlim_max =
          static_cast<rlim_t>(options.file_size_limit);
      ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    // TEST_PROGRAM_WRAPPER runs every program under a tool (valgrind, say).
    std::vector<std::string> words;
    // Split at white space with no quoting: "valgrind -q" gives valgrind, -q, then the program and
    // its arguments.
    if (const char* wrapper = std::getenv("TEST_PROGRAM_WRAPPER")) {
      std::istringstream in(wrapper);
      for (std::string w; in >> w;) words.push_back(w);
    }
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    ExecProgram(std::move(words));
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  ::close(in_pipe[0]);
  // Input has a thread of its own, as one larger than the pipe holds would block while the program
  // waits for its output to be read. Closing fd at the end is what gives the program its end of
  // input. `options` is held by reference, which the join below keeps valid.
  std::thread writer([fd = in_pipe[1], &options] {
    // A program that exits without reading all of its input (it was given
    // a file to read) closes the pipe: the write fails, and must not kill
    // the test with SIGPIPE, which goes to this thread alone.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    auto write_all = [fd](const std::string& bytes) {
      (void)base::WriteAll(fd, bytes.data(), bytes.size());
    };
    if (options.feed) {
      options.feed(write_all);
    } else {
      write_all(options.input);
    }
    ::close(fd);
  });
  RunResult result;
  std::thread err_reader([&] { result.err = Drain(err_pipe[0]); });
  result.out = Drain(out_pipe[0]);
  err_reader.join();
  writer.join();
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return result;
}

// A failed ASSERT leaves only this function, so the calling test runs on unless it checks for a
// fatal failure.
void ProgramTest::Build(const std::string& dict) {
  WriteFile(Path("EDICT"), dict);
  ASSERT_EQ(RunProgram(kGlosix, {}, dir_).status, 0);
  ASSERT_EQ(RunProgram(kKantix, {}, dir_).status, 0);
}

void ProgramTest::ExpectFailures(const std::vector<FailureCase>& cases) {
  for (const FailureCase& c : cases) {
    Fresh();
    c.setup(dir_);
    RunResult r = RunProgram(c.program, c.args, dir_);
    EXPECT_EQ(r.status, 1) << c.name;
    // The size is compared first, since the subtraction would wrap round for an output shorter
    // than the message. An empty `out_ends_with` accepts any output.
    EXPECT_TRUE(r.out.size() >= c.out_ends_with.size() &&
                r.out.compare(r.out.size() - c.out_ends_with.size(),
                              c.out_ends_with.size(), c.out_ends_with) == 0)
        << c.name << ":\n"
        << r.out.substr(r.out.size() > 300 ? r.out.size() - 300 : 0);
    // The order counts too: `files_after` must list the names as ListDir does.
    EXPECT_EQ(ListDir(dir_), c.files_after) << c.name;
  }
}

// Le32(0x01020304) is the bytes 04 03 02 01.
std::string Le32(std::uint32_t v) {
  std::string s;
  base::PutFixed32(&s, v);
  return s;
}

std::string Le24(std::uint32_t v) {
  std::string s;
  base::PutFixed24(&s, v);
  return s;
}

// `index` counts entries, not bytes: 3 reads bytes 12 to 15. The file must hold 4 * (index + 1)
// bytes, as nothing here checks it.
std::uint32_t Entry32(const std::string& file, std::size_t index) {
  return base::DecodeFixed32(
      reinterpret_cast<const std::uint8_t*>(file.data()) + 4 * index);
}

const std::string& RealDictionaryPrefix() {
  static const std::string* prefix = [] {
    auto* s = new std::string;
    std::string full = ReadFile("/usr/share/edict/edict");
    if (full.empty()) return s;
    // A line feed at 16777214 at the latest makes a prefix of at most 16777215 bytes, one below 16
    // MiB. With no line feed that early the result stays empty.
    std::size_t cut = full.rfind('\n', 16777214);
    if (cut != std::string::npos) *s = full.substr(0, cut + 1);
    return s;
  }();
  return *prefix;
}

const std::string& RealDictionaryFitted() {
  static const std::string* fitted = [] {
    std::string full = ReadFile("/usr/share/edict/edict");
    return new std::string(
        full.empty() ? std::string() : fit::KeptText(full, fit::PlanFit(full)));
  }();
  return *fitted;
}

// A pattern that does not compile gives false, just as no match does. The text is searched up to
// its first NUL byte only.
bool FindPattern(const std::string& text, const std::string& pattern,
                 std::string* group, bool ignore_case) {
  regex_t re;
  if (::regcomp(&re, pattern.c_str(),
                REG_EXTENDED | (ignore_case ? REG_ICASE : 0)) != 0)
    return false;
  regmatch_t m[2];
  const bool found = ::regexec(&re, text.c_str(), 2, m, 0) == 0;
  // The offset is -1 when the pattern has no group or the group took no part in the match; *group
  // then keeps its old value.
  if (found && group != nullptr && m[1].rm_so >= 0)
    *group = text.substr(m[1].rm_so, m[1].rm_eo - m[1].rm_so);
  ::regfree(&re);
  return found;
}

// The parentheses hold alternatives together: "a|b" without them would become "^a|b$", which
// matches "ax".
bool WholeMatch(const std::string& text, const std::string& pattern) {
  return FindPattern(text, "^(" + pattern + ")$");
}

}  // namespace testing_util
