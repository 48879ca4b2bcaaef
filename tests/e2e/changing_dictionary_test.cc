// A dictionary cut short or rewritten in place under a running look-up: the
// look-up ends with the change as its error, never with a signal, an
// uncaught exception or memory without end.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/write_all.h"
#include "tests/e2e/test_util.h"

namespace {

using testing_util::ProgramTest;
using testing_util::RealDictionaryFitted;

// Past this a run has run away, and is stopped.
constexpr auto kRunaway = std::chrono::seconds(60);

// The first `count` words of four letters or more of the dictionary's
// glosses, each once: a look-up of that many English words.
std::vector<std::string> GlossWords(const std::string& dict,
                                    std::size_t count) {
  std::vector<std::string> words;
  std::set<std::string> seen;
  std::size_t line = 0;
  while (line < dict.size() && words.size() < count) {
    std::size_t end = dict.find('\n', line);
    if (end == std::string::npos) end = dict.size();
    const std::size_t gloss = dict.find('/', line);
    for (std::size_t i = gloss; i < end && words.size() < count;) {
      std::size_t j = i;
      while (j < end && dict[j] >= 'a' && dict[j] <= 'z') ++j;
      const bool whole = i == 0 || dict[i - 1] < 'A' || dict[i - 1] > 'Z';
      if (whole && j - i >= 4 && seen.insert(dict.substr(i, j - i)).second)
        words.push_back(dict.substr(i, j - i));
      i = j + 1;
    }
    line = end + 1;
  }
  return words;
}

enum class Change { kCut, kRewrite };

struct LookUpRun {
  bool signalled = false;  // or stopped as a runaway
  int status = -1;
  std::string err;
  // From the first bytes of output to the end.
  std::chrono::steady_clock::duration took{};
};

class ChangingDictionaryTest : public ProgramTest {
 protected:
  // LOOKIX with `args` in the test's directory; `delay` after its first
  // bytes of output (which it writes once it has read the files), `change`
  // is done to `dict_path`, holding `dict`. No change when `change` is
  // null.
  LookUpRun LookUp(const std::vector<std::string>& args, const Change* change,
                   std::chrono::steady_clock::duration delay,
                   const std::string& dict_path, const std::string& dict) {
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) {
      ADD_FAILURE() << "no pipe";
      return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
      if (::chdir(dir_.c_str()) != 0) ::_exit(126);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
      // Memory without end fails an allocation, which LOOKIX must report
      // as any other fault, long before the machine runs short.
      struct rlimit memory;
      memory.rlim_cur = memory.rlim_max = rlim_t{4} << 30;
      ::setrlimit(RLIMIT_AS, &memory);
#endif
      std::vector<std::string> words = {testing_util::kLookix};
      words.insert(words.end(), args.begin(), args.end());
      testing_util::ExecProgram(std::move(words));
    }
    ::close(out[1]);
    ::close(err[1]);
    LookUpRun run;
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> first;
    bool changed = change == nullptr;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    char buf[1 << 16];
    for (int open = 2; open > 0;) {
      const auto now = std::chrono::steady_clock::now();
      if (now - start > kRunaway) {
        ::kill(pid, SIGKILL);
        ADD_FAILURE() << "LOOKIX ran on for " << kRunaway.count() << " s";
        break;
      }
      if (first && !changed && now - *first >= delay) {
        Apply(*change, dict_path, dict);
        changed = true;
      }
      if (::poll(fds, 2, 1) < 0 && errno != EINTR) break;
      for (pollfd& p : fds) {
        if (p.fd < 0 || p.revents == 0) continue;
        const ssize_t n = ::read(p.fd, buf, sizeof buf);
        if (n > 0 && p.fd == out[0] && !first)
          first = std::chrono::steady_clock::now();
        if (n > 0 && p.fd == err[0]) run.err.append(buf, n);
        if (n == 0 || (n < 0 && errno != EINTR)) {
          ::close(p.fd);
          p.fd = -1;
          --open;
        }
      }
    }
    for (const pollfd& p : fds)
      if (p.fd >= 0) ::close(p.fd);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    run.took = std::chrono::steady_clock::now() - first.value_or(start);
    run.signalled = !WIFEXITED(wstatus);
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return run;
  }

  // Cut to 1,000 bytes; or written again in place, its line feeds blanks,
  // so that each line runs on to the end of the map.
  static void Apply(Change change, const std::string& path,
                    const std::string& dict) {
    if (change == Change::kCut) {
      ASSERT_EQ(::truncate(path.c_str(), 1000), 0);
      return;
    }
    // A byte longer: a file rewritten within a tick of the clock that
    // stamps it keeps its times, and only its size tells.
    std::string flat = dict + " ";
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(base::WriteAll(fd, flat.data(), flat.size()));
    ::close(fd);
  }
};

// Some 300 English words in one call, the dictionary cut short or
// rewritten at moments spread over the look-up, a lone dictionary's and a
// set's: each run ends as it would have (0), or with the change (2 and its
// message), and the change meets some of the look-ups.
TEST_F(ChangingDictionaryTest, CutShortOrRewrittenUnderALookUp) {
  const std::string& dict = RealDictionaryFitted();
  if (dict.empty())
    GTEST_SKIP() << "no /usr/share/edict/edict: apt-get install edict";
  Build(dict);
  const std::vector<std::string> words = GlossWords(dict, 300);
  ASSERT_EQ(words.size(), 300u);
  // The same files as a set of one part.
  ASSERT_EQ(::mkdir(Path("set").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(Path("set/words").c_str(), 0755), 0);
  for (const char* f : {"EDICT", "GLOSIX.DIC", "KANTIX.DIC"})
    ASSERT_EQ(
        ::link(Path(f).c_str(), Path(std::string("set/words/") + f).c_str()),
        0);
  testing_util::WriteFile(Path("set/SET"), "words EDICT words\n");

  struct Case {
    const char* name;
    std::vector<std::string> args;
    Change change;
  };
  const Case cases[] = {
      {"lone, cut short", {}, Change::kCut},
      {"lone, rewritten", {}, Change::kRewrite},
      {"set, cut short", {"--set", "set"}, Change::kCut},
      {"set, rewritten", {"--set", "set"}, Change::kRewrite},
  };
  constexpr int kRuns = 8;
  const std::string edict = Path("EDICT");
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), words.begin(), words.end());
    const LookUpRun clean = LookUp(args, nullptr, {}, edict, dict);
    ASSERT_EQ(clean.status, 0) << c.name << ": " << clean.err;
    int met = 0;
    for (int i = 0; i < kRuns; ++i) {
      const LookUpRun r =
          LookUp(args, &c.change, clean.took * i / kRuns, edict, dict);
      const std::string last = r.err.substr(
          r.err.rfind('\n', r.err.size() >= 2 ? r.err.size() - 2 : 0) + 1);
      EXPECT_FALSE(r.signalled) << c.name << ", run " << i << ": " << r.err;
      EXPECT_TRUE(
          r.status == 0 ||
          (r.status == 2 &&
           last.ends_with("EDICT: the file changed while it was read\n")))
          << c.name << ", run " << i << ": " << r.status << " " << r.err;
      met += r.status == 2 ? 1 : 0;
      testing_util::WriteFile(edict, dict);
    }
    EXPECT_GE(met, 2) << c.name << ": the change met too few look-ups";
  }
}

}  // namespace
