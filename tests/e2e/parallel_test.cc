// The parallel scan changes no byte: the same dictionary built with one
// thread and with many gives the same index files and the same console
// bytes, spilled or not, and wherever the parallel scan does not hold, the
// one-thread scan runs as before.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/test_util.h"

namespace testing_util {
namespace {

// Builders whose slices are at least 16 bytes, so that even a small
// dictionary is cut into slices of a line or two.
std::string Sliced(const std::string& program, const char* budget = "") {
  return std::string(TEST_BIN_DIR) + "/" + program + budget + "_slices";
}
// Builders of a budget that the real dictionary reaches, in slices of the
// usual size.
std::string Spilling(const std::string& program) {
  return std::string(TEST_BIN_DIR) + "/" + program + "_400000";
}

struct Result {
  int status;
  std::string out, err;
  // How each builder scanned: INDEX_REPORT's lines, GLOSIX's then KANTIX's.
  std::string glosix_scan, kantix_scan;
  std::vector<std::string> files;
  std::string english, japanese;  // the index files, when there
  std::string groups;  // the kana group files left, name and bytes each
};

// The line of standard error in which a builder says how it scanned, taken
// out of *err, from after "scanned " to before its line feed; "(none)" when
// there is none.
std::string TakeReport(std::string* err) {
  const std::string head = ": scanned ";
  const std::size_t mid = err->find(head);
  if (mid == std::string::npos) return "(none)";
  const std::size_t at = err->rfind('\n', mid) + 1;  // npos + 1 is 0
  const std::size_t end = err->find('\n', mid);
  std::string report = err->substr(mid + head.size(), end - mid - head.size());
  err->erase(at, end == std::string::npos ? end : end + 1 - at);
  return report;
}

// What a report says of a build that ran in parallel: slices scanned on
// more than one thread, and then the lists of the slices written, or the
// spills found again from the logs.
bool OnThreads(const std::string& scan, const std::string& then) {
  std::size_t slices = 0, threads = 0;
  return std::sscanf(scan.c_str(), "in %zu slices on %zu threads", &slices,
                     &threads) == 2 &&
         threads > 1 && slices >= threads && scan.ends_with(then);
}
bool InSlices(const std::string& scan) {
  return OnThreads(scan, ", the index written from their lists");
}
bool FromLogs(const std::string& scan) {
  return OnThreads(scan, ", the spills found again from their logged adds");
}

class ParallelScanTest : public ProgramTest {
 protected:
  // Both builders with INDEX_THREADS=threads on `dict`, in a fresh
  // directory; `setup` fills it first.
  Result Build(
      const std::string& glosix, const std::string& kantix,
      const std::string& dict, const std::string& threads,
      const std::vector<std::string>& glosix_args = {},
      const std::function<void()>& setup = [] {}) {
    Fresh();
    WriteFile(Path("EDICT"), dict);
    setup();
    Result res;
    // Each builder run by env, under prlimit when limits_ are set.
    std::vector<std::string> start = limits_;
    if (!start.empty()) start.insert(start.end(), {"--", "/usr/bin/env"});
    start.push_back("INDEX_THREADS=" + threads);
    start.push_back("INDEX_REPORT=1");
    const std::string run =
        limits_.empty() ? "/usr/bin/env" : "/usr/bin/prlimit";
    RunOptions options;
    options.file_size_limit = file_size_limit_;
    std::vector<std::string> args = start;
    args.push_back(glosix);
    args.insert(args.end(), glosix_args.begin(), glosix_args.end());
    auto g = RunProgram(run, args, dir_, options);
    args = start;
    args.push_back(kantix);
    auto k = RunProgram(run, args, dir_, options);
    res.status = g.status * 10 + k.status;
    res.out = g.out + "\n--\n" + k.out;
    res.glosix_scan = TakeReport(&g.err);
    res.kantix_scan = TakeReport(&k.err);
    res.err = g.err + k.err;
    res.files = ListDir(dir_);
    res.english = ReadFile(Path("GLOSIX.DIC"));
    res.japanese = ReadFile(Path("KANTIX.DIC"));
    for (const std::string& name : res.files) {
      if (name.rfind("EdicKana.", 0) == 0 &&
          !std::filesystem::is_directory(Path(name)))
        res.groups += name + "=" + ReadFile(Path(name)) + ";";
    }
    return res;
  }

  void ExpectSame(const Result& one, const Result& many,
                  const std::string& what) {
    EXPECT_EQ(one.status, many.status) << what;
    EXPECT_TRUE(one.out == many.out) << what << ": console bytes differ";
    EXPECT_EQ(one.err, many.err) << what;
    EXPECT_EQ(one.files, many.files) << what;
    EXPECT_TRUE(one.english == many.english) << what << ": GLOSIX.DIC differs";
    EXPECT_TRUE(one.japanese == many.japanese)
        << what << ": KANTIX.DIC differs";
    EXPECT_TRUE(one.groups == many.groups)
        << what << ": the group files left differ";
  }

  // Where the one-thread build spilled, the parallel one found its spills
  // from the logged adds; where it did not, it found there were none, or
  // wrote the slices' lists.
  void ExpectPath(const Result& one, const Result& many,
                  const std::string& what) {
    const std::size_t cut = one.out.find("\n--\n");
    const bool glosix_spilled =
        one.out.substr(0, cut).find("GLOSIX.000") != std::string::npos;
    const bool kantix_spilled =
        one.out.substr(cut).find("EDICT.000") != std::string::npos;
    for (const auto& [spilled, scan] :
         {std::pair{glosix_spilled, many.glosix_scan},
          std::pair{kantix_spilled, many.kantix_scan}}) {
      if (scan.find("too small for two slices") != std::string::npos) continue;
      EXPECT_TRUE(FromLogs(scan) || (!spilled && InSlices(scan)))
          << what << ": " << scan;
    }
  }

  // LOOKIX check on the files in the directory, with INDEX_THREADS=threads,
  // saying how it read the dictionary.
  RunResult Check(const std::string& lookix, const std::string& threads) {
    return RunProgram(
        "/usr/bin/env",
        {"INDEX_THREADS=" + threads, "INDEX_REPORT=1", lookix, "check"}, dir_);
  }

  std::vector<std::string> limits_;  // prlimit's options, when not empty
  long file_size_limit_ = -1;        // a limit on the size of each file
};

// Kanji and kana of the fixtures.
const std::string kNi = "\xc6\xfc";    // 日
const std::string kHon = "\xcb\xdc";   // 本
const std::string kMizu = "\xbf\xe5";  // 水
const std::string kNe = "\xa4\xcd";    // ね
const std::string kKo = "\xa4\xb3";    // こ

struct Fixture {
  const char* name;
  std::string dict;
  bool sliced = true;  // large enough for two slices of 16 bytes
};

// Dictionaries whose slices of a line or two meet every edge.
std::vector<Fixture> EdgeFixtures() {
  std::string long_line = kMizu + " /";
  while (long_line.size() < 3000) long_line += "water flows, cat sleeps ";
  long_line += "/\n";
  return {
      {"the sample", Sample()},
      {"empty", "", false},
      {"smaller than one slice", kMizu + " /water/\n", false},
      {"long lines cut into pieces across slice edges",
       kNi + " /sun/\n" + long_line + kHon + " /book/\n" + long_line +
           long_line},
      {"a last line without a line feed", kNi + " /sun/\n" + kHon +
                                              " /book/\n" + kMizu + " [" + kNe +
                                              "] /water cat/"},
      {"a kana run across slice edges",
       kNe + kKo + " /cat one/\n" + kNe + " /root/\n" + kNe + kNe + " /x/\n" +
           kMizu + " [" + kNe + "] /water/\n" + kNe + " /end of run/\n" + kKo +
           " /here/\n" + kKo + kKo + " /here two/\n"},
      {"a kanji first seen in a later slice",
       kNe + " /a/\n" + kKo + " /b/\n" + kNe + " /c/\n" + kKo + " /d/\n" + kNi +
           kHon + " [" + kNe + "] /Japan/\n" + kHon + " /book/\n" + kNi +
           " /sun/\n" + kHon + kNi + " /x/\n"},
      {"a line of NULs and odd bytes",
       kNi + " /sun/\n" + std::string(40, '\0') + "\n" + "\xb0\n" +
           "\xa4\n\r\n" + kHon + " /book/\r\n"},
  };
}

TEST_F(ParallelScanTest, OneThreadAndManyGiveTheSameBytes) {
  for (const Fixture& c : EdgeFixtures()) {
    const Result one = Build(Sliced("GLOSIX"), Sliced("KANTIX"), c.dict, "1");
    EXPECT_EQ(one.status, 0) << c.name << one.out;
    EXPECT_EQ(one.glosix_scan, "on one thread: INDEX_THREADS is 1") << c.name;
    for (const char* threads : {"2", "3", "8", "16"}) {
      const std::string what =
          std::string(c.name) + ", " + threads + " threads";
      const Result many =
          Build(Sliced("GLOSIX"), Sliced("KANTIX"), c.dict, threads);
      ExpectSame(one, many, what);
      if (c.sliced) {
        EXPECT_TRUE(InSlices(many.glosix_scan)) << what << many.glosix_scan;
        EXPECT_TRUE(InSlices(many.kantix_scan)) << what << many.kantix_scan;
      } else {
        EXPECT_EQ(many.glosix_scan,
                  "on one thread: the dictionary is too small for two slices")
            << what;
      }
    }
  }
}

TEST_F(ParallelScanTest, RealDictionary) {
  const std::string& dict = RealDictionaryPrefix();
  if (dict.empty())
    GTEST_SKIP() << "no /usr/share/edict/edict: apt-get install edict";
  const Result one = Build(kGlosix, kKantix, dict, "1");
  ASSERT_EQ(one.status, 0);
  for (const char* threads : {"2", "7", "16"}) {
    const Result many = Build(kGlosix, kKantix, dict, threads);
    ExpectSame(one, many, threads);
    const std::string in = std::string("in ") + threads + " slices on ";
    EXPECT_TRUE(InSlices(many.glosix_scan) && many.glosix_scan.starts_with(in))
        << many.glosix_scan;
    EXPECT_TRUE(InSlices(many.kantix_scan) && many.kantix_scan.starts_with(in))
        << many.kantix_scan;
  }
  const auto check1 = Check(kLookix, "1");
  EXPECT_EQ(check1.status, 0) << check1.out << check1.err;
  EXPECT_EQ(check1.err, "LOOKIX: read the dictionary in 1 slice on 1 thread\n");
  const auto check16 = Check(kLookix, "16");
  EXPECT_EQ(check16.status, 0);
  EXPECT_EQ(check16.out, check1.out);
  EXPECT_EQ(check16.err,
            "LOOKIX: read the dictionary in 16 slices on 16 threads\n");
}

// LOOKIX check reads the dictionary in slices too. Where the files agree
// with the dictionary it says so on any number of threads, which shows
// that the slices' keys, Leads and kana runs join up; where they do not,
// it prints the same report.
TEST_F(ParallelScanTest, TheCheckReportsTheSameOnManyThreads) {
  const std::string check = std::string(TEST_BIN_DIR) + "/LOOKIX_slices";
  for (const Fixture& c : EdgeFixtures()) {
    ASSERT_EQ(Build(Sliced("GLOSIX"), Sliced("KANTIX"), c.dict, "1").status, 0)
        << c.name;
    // A line put in front: every offset of both files is out by its length.
    for (const std::string& dict :
         {c.dict, kNi + kHon + " /Japan/\n" + c.dict}) {
      WriteFile(Path("EDICT"), dict);
      const auto one = Check(check, "1");
      EXPECT_EQ(one.status, dict == c.dict ? 0 : 1) << c.name << one.out;
      for (const char* threads : {"2", "3", "16"}) {
        const auto many = Check(check, threads);
        EXPECT_EQ(many.status, one.status) << c.name << ", " << threads;
        EXPECT_EQ(many.out, one.out) << c.name << ", " << threads;
        // Read in slices indeed, on threads of their own.
        if (c.sliced) {
          EXPECT_TRUE(
              many.err.starts_with("LOOKIX: read the dictionary in ") &&
              !many.err.starts_with("LOOKIX: read the dictionary in 1 ") &&
              many.err.ends_with(" threads\n") &&
              many.err.find("on 1 thread") == std::string::npos)
              << c.name << ", " << threads << ": " << many.err;
        }
      }
    }
  }
}

TEST_F(ParallelScanTest, WhereItDoesNotHoldTheOneThreadScanRuns) {
  const std::string sample = Sample();
  // The trace.
  Result one = Build(Sliced("GLOSIX"), Sliced("KANTIX"), sample, "1",
                     {"EDICT", "GLOSIX.DIC", "trace"});
  Result many = Build(Sliced("GLOSIX"), Sliced("KANTIX"), sample, "8",
                      {"EDICT", "GLOSIX.DIC", "trace"});
  ExpectSame(one, many, "trace");
  EXPECT_EQ(many.glosix_scan,
            "on one thread: the trace shows the one-thread scan's store");
  EXPECT_TRUE(InSlices(many.kantix_scan)) << many.kantix_scan;
  // What the directory holds before the build. A kana group file that
  // cannot be created: the one-thread scan's message, exit status and
  // files, those made ahead for later groups gone, and group files of an
  // earlier run as the one-thread scan leaves them. An index that cannot be
  // opened, found once the scan is done: the message where the one-thread
  // scan gives it, after its progress lines.
  const auto earlier_groups = [this] {
    for (const char* name : {"EdicKana.001", "EdicKana.010", "EdicKana.094"})
      WriteFile(Path(name), "left by an earlier run");
  };
  struct Case {
    std::string what;
    std::function<void()> setup;
    int status;
    std::string message;  // in the console's bytes
    // How KANTIX scanned on many threads; empty: in slices.
    std::string kantix_scan;
  };
  const Case cases[] = {
      {"a group file in the way",
       [&] {
         ASSERT_EQ(::mkdir(Path("EdicKana.003").c_str(), 0755), 0);
         earlier_groups();
       },
       1, "Can not open file: EdicKana.003",
       "on one thread: a kana group file could not be written"},
      {"an index in the way",
       [&] {
         ASSERT_EQ(::mkdir(Path("GLOSIX.DIC").c_str(), 0755), 0);
         ASSERT_EQ(::mkdir(Path("KANTIX.DIC").c_str(), 0755), 0);
       },
       11, "Can't open file GLOSIX.DIC for writting", ""},
      {"group files of an earlier run", earlier_groups, 0, "\r\nMAXLEN=   12\n",
       ""},
  };
  for (const Case& c : cases) {
    one = Build(Sliced("GLOSIX"), Sliced("KANTIX"), sample, "1", {}, c.setup);
    many = Build(Sliced("GLOSIX"), Sliced("KANTIX"), sample, "8", {}, c.setup);
    ExpectSame(one, many, c.what);
    EXPECT_EQ(many.status, c.status) << c.what;
    EXPECT_NE(many.out.find(c.message), std::string::npos) << c.what;
    EXPECT_TRUE(InSlices(many.glosix_scan)) << c.what << many.glosix_scan;
    if (c.kantix_scan.empty()) {
      EXPECT_TRUE(InSlices(many.kantix_scan)) << c.what << many.kantix_scan;
    } else {
      EXPECT_EQ(many.kantix_scan, c.kantix_scan) << c.what;
    }
  }
}

// The disk fills while the index is written, at each of its parts: the
// group files stay on disk as the one-thread scan leaves them, though the
// parallel build removes them while it writes the index.
TEST_F(ParallelScanTest, AnIndexThatFailsLeavesTheGroupFiles) {
  const std::string sample = Sample();
  const std::string glosix = Sliced("GLOSIX"), kantix = Sliced("KANTIX");
  const long size =
      static_cast<long>(Build(glosix, kantix, sample, "1").japanese.size());
  for (long limit : {100L, 30000L, size - 62 - 30, size - 1}) {
    file_size_limit_ = limit;
    const Result one = Build(glosix, kantix, sample, "1");
    EXPECT_EQ(one.status % 10, 1) << limit;  // KANTIX's
    EXPECT_FALSE(one.groups.empty()) << limit;
    const Result many = Build(glosix, kantix, sample, "8");
    ExpectSame(one, many, "limit " + std::to_string(limit));
    // The parallel build failed where it writes the index.
    EXPECT_TRUE(InSlices(many.kantix_scan)) << limit << many.kantix_scan;
  }
}

// An index built again is written over the older one and cut where the
// new one ends: whatever lay there, the bytes of a build in an empty
// directory, on one thread and on many.
TEST_F(ParallelScanTest, AnOlderIndexIsWrittenOver) {
  const std::string sample = Sample();
  const std::string other = kMizu + " /water/\n";
  for (const char* threads : {"1", "8"}) {
    const Result fresh =
        Build(Sliced("GLOSIX"), Sliced("KANTIX"), sample, threads);
    ASSERT_EQ(fresh.status, 0);
    const std::string longer = fresh.english + fresh.japanese;
    const std::pair<const char*, std::function<void()>> olders[] = {
        {"longer files",
         [&] {
           WriteFile(Path("GLOSIX.DIC"), longer);
           WriteFile(Path("KANTIX.DIC"), longer);
         }},
        {"shorter files",
         [&] {
           WriteFile(Path("GLOSIX.DIC"), "old");
           WriteFile(Path("KANTIX.DIC"), "old");
         }},
        {"the index of another dictionary",
         [&] {
           WriteFile(Path("EDICT"), other);
           for (const char* program : {"GLOSIX", "KANTIX"})
             ASSERT_EQ(RunProgram(Sliced(program), {}, dir_).status, 0);
           WriteFile(Path("EDICT"), sample);
         }},
    };
    for (const auto& [what, setup] : olders) {
      const Result again =
          Build(Sliced("GLOSIX"), Sliced("KANTIX"), sample, threads, {}, setup);
      ExpectSame(fresh, again, std::string(what) + ", " + threads + " threads");
      EXPECT_EQ(InSlices(again.glosix_scan), threads != std::string("1"))
          << what << again.glosix_scan;
      EXPECT_EQ(InSlices(again.kantix_scan), threads != std::string("1"))
          << what << again.kantix_scan;
    }
  }
}

// Where the one-thread scan spills, the threads log their adds, and the
// spills are found again from them: the same run files, messages and join.
// The slices log from their first piece (a budget far below the size of the
// dictionary), from the piece where they found the budget reached, or all
// their adds once every slice has scanned.
TEST_F(ParallelScanTest, SpilledBuildsGiveTheSameBytes) {
  const std::string sample = Sample();
  std::vector<Fixture> fixtures = EdgeFixtures();
  fixtures.push_back({"the sample three times", sample + sample + sample});
  const std::string glosix = Sliced("GLOSIX", "_300");
  const std::string kantix = Sliced("KANTIX", "_300");
  for (const Fixture& c : fixtures) {
    const Result one = Build(glosix, kantix, c.dict, "1");
    if (c.dict == sample) {
      EXPECT_NE(one.out.find("Writting to temporary file: GLOSIX.000"),
                std::string::npos);
      EXPECT_NE(one.out.find("Now joining"), std::string::npos);
    }
    for (const char* threads : {"3", "16"}) {
      const std::string what =
          std::string(c.name) + ", " + threads + " threads";
      const Result many = Build(glosix, kantix, c.dict, threads);
      ExpectSame(one, many, what);
      // Where the one-thread scan spilled, the logs found its spills.
      ExpectPath(one, many, what);
    }
  }
  const std::string& real = RealDictionaryPrefix();
  if (real.empty())
    GTEST_SKIP() << "no /usr/share/edict/edict: apt-get install edict";
  const std::string part = real.substr(0, real.rfind('\n', 6 << 20) + 1);
  for (const std::string* dict : {&part, &real}) {
    const Result one =
        Build(Spilling("GLOSIX"), Spilling("KANTIX"), *dict, "1");
    ASSERT_EQ(one.status, 0);
    ASSERT_NE(one.out.find("Now joining "), std::string::npos);
    const Result many =
        Build(Spilling("GLOSIX"), Spilling("KANTIX"), *dict, "15");
    const std::string what =
        std::to_string(dict->size()) + " bytes of the real dictionary";
    ExpectSame(one, many, what);
    ExpectPath(one, many, what);
  }
  // So many spills that the one-thread scan stops at the 99th run file.
  const std::string tiny = std::string(TEST_BIN_DIR) + "/GLOSIX_30";
  const Result one = Build(tiny, tiny, part, "1");
  EXPECT_NE(one.out.find("Too many temporary files!"), std::string::npos);
  const Result many = Build(tiny, tiny, part, "15");
  ExpectSame(one, many, "too many run files");
  EXPECT_EQ(many.glosix_scan,
            "on one thread: a spill, a run file or a kana group file would "
            "fail");
}

// A run file that fails where the threads write it, before anything is
// printed: the one-thread scan runs, and fails as it fails, or replaces a
// file that an earlier run left.
TEST_F(ParallelScanTest, ARunFileThatFails) {
  const std::string sample = Sample();
  const std::string glosix = Sliced("GLOSIX", "_300");
  const std::string kantix = Sliced("KANTIX", "_300");
  struct Case {
    const char* what;
    std::function<void()> setup;
    long file_size_limit;
    std::string message;
  };
  const Case cases[] = {
      {"a run file in the way",
       [&] { ASSERT_EQ(::mkdir(Path("GLOSIX.000").c_str(), 0755), 0); }, -1,
       "Can't open file for writting: GLOSIX.000"},
      {"a run file of an earlier run",
       [&] { WriteFile(Path("GLOSIX.000"), "left by an earlier run"); }, -1,
       "Now joining 2 temporary files"},
      {"the disk full in the first run file", [] {}, 40010,
       "Writting Error or Disk Full!"},
  };
  // Three times the sample: more run files, which all fail.
  for (const std::string& dict : {sample, sample + sample + sample}) {
    for (const Case& c : cases) {
      if (dict != sample && c.file_size_limit < 0) continue;
      file_size_limit_ = c.file_size_limit;
      const Result one = Build(glosix, kantix, dict, "1", {}, c.setup);
      const Result many = Build(glosix, kantix, dict, "8", {}, c.setup);
      ExpectSame(one, many, c.what);
      EXPECT_NE(many.out.find(c.message), std::string::npos) << c.what;
      EXPECT_EQ(many.glosix_scan,
                "on one thread: a spill, a run file or a kana group file "
                "would fail")
          << c.what;
    }
  }
}

TEST_F(ParallelScanTest, ThreadsThatCannotAllStart) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit the limit";
#endif
  if (std::getenv("TEST_PROGRAM_WRAPPER") != nullptr)
    GTEST_SKIP() << "the limits would bind the wrapper too";
  // Stacks of 1 GiB in 2.5 GiB of address space: two threads start, and
  // the slices left to the first thread run one after the other there.
  const std::string sample = Sample();
  Result one = Build(Sliced("GLOSIX"), Sliced("KANTIX"), sample, "1");
  limits_ = {"--stack=1073741824", "--as=2684354560"};
  Result many = Build(Sliced("GLOSIX"), Sliced("KANTIX"), sample, "8");
  ExpectSame(one, many, "threads that cannot all start");
  EXPECT_EQ(many.status, 0);
  // More than one thread, but fewer threads than slices.
  for (const std::string& scan : {many.glosix_scan, many.kantix_scan}) {
    EXPECT_TRUE(InSlices(scan)) << scan;
    std::size_t slices = 0, threads = 0;
    std::sscanf(scan.c_str(), "in %zu slices on %zu threads", &slices,
                &threads);
    EXPECT_GT(slices, threads) << scan;
  }
}

TEST_F(ParallelScanTest, ThreadCountsThatAreNotNumbers) {
  WriteFile(Path("EDICT"), Sample());
  struct Case {
    std::string value;
    bool good;
  };
  const Case cases[] = {{"0", false},  {"-1", false}, {"x", false},
                        {"2x", false}, {" 2", false}, {"", true},
                        {"1", true},   {"99", true}};
  for (const Case& c : cases) {
    for (const std::string& program : {kGlosix, kKantix}) {
      Fresh();
      WriteFile(Path("EDICT"), Sample());
      auto r = RunProgram("/usr/bin/env", {"INDEX_THREADS=" + c.value, program},
                          dir_);
      const std::string prefix = program == kGlosix ? "GLOSIX: " : "EDICT: ";
      if (c.good) {
        EXPECT_EQ(r.status, 0) << c.value << r.out;
        continue;
      }
      EXPECT_EQ(r.status, 1) << c.value;
      EXPECT_EQ(r.out, prefix +
                           "INDEX_THREADS must be a number from 1 up, "
                           "not \"" +
                           c.value + "\"\n");
      EXPECT_EQ(ListDir(dir_), std::vector<std::string>{"EDICT"}) << c.value;
    }
    // The check reads the dictionary on as many threads.
    if (!c.good) {
      auto r = Check(kLookix, c.value);
      EXPECT_EQ(r.status, 2) << c.value;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err,
                "LOOKIX: INDEX_THREADS must be a number from 1 up, "
                "not \"" +
                    c.value + "\"\n");
    }
  }
}

}  // namespace
}  // namespace testing_util
