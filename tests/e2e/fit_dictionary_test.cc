// fit-dictionary as a user runs it: what it writes, what it refuses, and
// what it leaves when it cannot write; on the real dictionary, a fit that
// keeps every common word and every first character.
#include "fit/fit_dictionary.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <tuple>

#include "tests/e2e/test_util.h"

namespace testing_util {
namespace {

constexpr std::size_t kLimit = 16777216;

class FitDictionaryTest : public ProgramTest {};

// A dictionary larger than the limit: "(rare)" lines that can go.
std::string Big() {
  std::string big = "\xa1\xa1 /header/\n";
  for (int i = 0; big.size() < kLimit + 5000; ++i) {
    big += "\xbf\xe5 /water " +
           std::string(static_cast<std::size_t>(i % 97), 'x') + " (rare)/\n";
  }
  return big;
}

TEST_F(FitDictionaryTest, PrefixCutsAtTheLastLineFeedBelowTheLimit) {
  const std::string big = Big();
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  std::string exact = big.substr(0, big.rfind('\n', kLimit - 2) + 1);
  exact.resize(kLimit - 1, 'y');
  exact.back() = '\n';  // 16777215 bytes, ending at a line feed
  const Case cases[] = {
      {"larger than the limit", big,
       big.substr(0, big.rfind('\n', kLimit - 2) + 1)},
      {"exactly the largest size", exact, exact},
      {"one byte over, the last byte a line feed", exact + "z", exact},
      {"small, without a last line feed", "ab\ncd", "ab\ncd"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    WriteFile(Path("in"), c.in);
    auto r = RunProgram(kFit, {"--prefix", "in", "EDICT"}, dir_);
    ASSERT_EQ(r.status, 0) << c.name << r.err;
    std::string out = ReadFile(Path("EDICT"));
    EXPECT_LT(out.size(), kLimit) << c.name;
    EXPECT_TRUE(out == c.out) << c.name << ": " << out.size() << " bytes";
  }
}

TEST_F(FitDictionaryTest, WritesTheFitAndTheLinesLeftOut) {
  const std::string big = Big();
  WriteFile(Path("in"), big);
  auto r = RunProgram(kFit, {"--dropped", "left", "in", "EDICT"}, dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  fit::FitPlan plan = fit::PlanFit(big);
  EXPECT_EQ(r.err, fit::Report(plan, "in"));
  const std::string out = ReadFile(Path("EDICT"));
  EXPECT_LT(out.size(), kLimit);
  EXPECT_TRUE(out == fit::KeptText(big, plan));
  EXPECT_TRUE(ReadFile(Path("left")) == fit::DroppedText(big, plan));
  EXPECT_EQ(ListDir(dir_), (std::vector<std::string>{"EDICT", "in", "left"}));
  // What it makes, the builders take.
  EXPECT_EQ(RunProgram(kGlosix, {}, dir_).status, 0);
  EXPECT_EQ(RunProgram(kKantix, {}, dir_).status, 0);

  // One that fits is copied byte for byte, last line feed or not.
  WriteFile(Path("in"), std::string("ab\0\r\ncd", 7));
  r = RunProgram(kFit, {"in", "EDICT"}, dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(Path("EDICT")), std::string("ab\0\r\ncd", 7));
}

TEST_F(FitDictionaryTest, LeavesNoFileWhenItCannotWriteOrFit) {
  const std::string big = Big();
  std::string common = big;  // every line a common word: nothing can go
  for (std::size_t at = 0;
       (at = common.find("(rare)", at)) != std::string::npos;)
    common.replace(at, 6, "/(P)/ ");

  struct Case {
    const char* name;
    std::string in;
    std::function<void()> setup;
    long file_size_limit;
    bool file_size_signal;
    std::string err_begins;
    std::vector<std::string> files_after;
  };
  const Case cases[] = {
      {"cannot fit",
       common,
       [] {},
       -1,
       false,
       "fit-dictionary: in cannot fit in 16777215 bytes:",
       {"in"}},
      {"a directory in the way",
       big,
       [&] { ASSERT_EQ(::mkdir(Path("EDICT").c_str(), 0755), 0); },
       -1,
       false,
       "fit-dictionary: can't write EDICT: ",
       {"EDICT", "in"}},
      {"a full disk",
       big,
       [] {},
       1 << 20,
       false,
       "fit-dictionary: can't write EDICT: File too large",
       {"in"}},
      // The limit of a shell's ulimit -f, whose signal would kill the
      // program with the temporary file half written.
      {"a full disk, the signal not ignored",
       big,
       [] {},
       1 << 20,
       true,
       "fit-dictionary: can't write EDICT: File too large",
       {"in"}},
      {"no dictionary",
       "",
       [&] { std::remove(Path("in").c_str()); },
       -1,
       false,
       "fit-dictionary: in: No such file or directory",
       {}},
  };
  for (const Case& c : cases) {
    Fresh();
    WriteFile(Path("in"), c.in);
    c.setup();
    RunOptions options;
    options.file_size_limit = c.file_size_limit;
    options.file_size_signal = c.file_size_signal;
    auto r = RunProgram(kFit, {"in", "EDICT"}, dir_, options);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err.rfind(c.err_begins, 0), 0u) << c.name << ": " << r.err;
    EXPECT_EQ(ListDir(dir_), c.files_after) << c.name;
  }
}

// A dictionary that is no regular file has no bound (/dev/zero) or may
// never end (a pipe no one writes): each program refuses it at once, and
// writes nothing.
TEST_F(FitDictionaryTest, InputsThatAreNoFileAreRefusedAtOnce) {
  const std::string fifo = Path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  struct Case {
    std::string program;
    std::vector<std::string> args;  // the input as "IN"
    int status;
    std::string prefix;
  };
  const std::string build_set = BUILD_SET_BIN;
  const Case cases[] = {
      {kFit, {"IN", "EDICT"}, 1, "fit-dictionary: "},
      {kFit, {"--parts", "parts", "IN"}, 1, "fit-dictionary: "},
      {kFit, {"--parts", "parts", "--fit", "IN"}, 1, "fit-dictionary: "},
      {build_set, {"set", "--words", "IN"}, 2, "build-dictionary-set: "},
      {build_set, {"set", "--names", "IN"}, 2, "build-dictionary-set: "},
  };
  for (const Case& c : cases) {
    for (const auto& [input, what] :
         {std::pair<std::string, std::string>{"/dev/zero", "a device"},
          {fifo, "a pipe"},
          {dir_, "a folder"}}) {
      std::vector<std::string> args = c.args;
      std::replace(args.begin(), args.end(), std::string("IN"), input);
      const RunResult r = RunProgram(c.program, args, dir_);
      EXPECT_EQ(r.status, c.status) << c.program << " " << input;
      EXPECT_EQ(r.err, c.prefix + input + ": it is " + what +
                           ", not a regular file: a dictionary is read from "
                           "a file (what a pipe or a program gives, save to a "
                           "file first)\n")
          << c.program;
      EXPECT_EQ(ListDir(dir_), std::vector<std::string>{"pipe"}) << c.program;
    }
  }
}

// A dictionary in UTF-8 is told wherever it meets the programs: not
// fitted, reported by the check, and read by no look-up; each time with
// the command that converts it. The builders, whose console bytes are
// fixed, index it as they would any bytes.
TEST_F(FitDictionaryTest, ADictionaryInUtf8IsTold) {
  const std::string utf8 = Utf8(Sample());
  WriteFile(Path("utf8.edict"), utf8);
  const std::string hint =
      "utf8.edict: it is in UTF-8, not in EUC-JP as an EDICT dictionary "
      "must be: convert it with iconv -f UTF-8 -t EUC-JP utf8.edict > "
      "utf8.edict.euc";
  RunResult r = RunProgram(kFit, {"utf8.edict", "EDICT"}, dir_);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "fit-dictionary: " + hint + "; no file is written\n");
  EXPECT_EQ(ListDir(dir_), std::vector<std::string>{"utf8.edict"});
  const std::string build_set = BUILD_SET_BIN;
  for (const auto& [program, args, prefix, then] :
       {std::tuple<std::string, std::vector<std::string>, std::string,
                   std::string>{kFit,
                                {"--parts", "parts", "utf8.edict"},
                                "fit-dictionary: ",
                                "; no part is written\n"},
        {build_set,
         {"--words", "utf8.edict", "--names", "utf8.edict", "--computing",
          "utf8.edict", "set"},
         "build-dictionary-set: ",
         "; the set is not built\n"}}) {
    r = RunProgram(program, args, dir_);
    EXPECT_EQ(r.status, 2) << program;
    EXPECT_NE(r.err.find(prefix + hint + then), std::string::npos)
        << program << r.err;
    EXPECT_EQ(ListDir(dir_), std::vector<std::string>{"utf8.edict"});
  }

  // Indexed all the same, as by hand.
  ASSERT_EQ(RunProgram(kGlosix, {"utf8.edict", "GLOSIX.DIC"}, dir_).status, 0);
  ASSERT_EQ(RunProgram(kKantix, {"utf8.edict", "KANTIX.DIC"}, dir_).status, 0);
  r = RunProgram(kLookix, {"check", "-d", "utf8.edict"}, dir_);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.out.rfind(hint + ", and build its indexes again\n", 0), 0u)
      << r.out;
  EXPECT_EQ(r.out.find("all is well"), std::string::npos) << r.out;
  for (const char* query : {"water", "みず", "水"}) {
    r = RunProgram(kLookix, {"-d", "utf8.edict", query}, dir_);
    EXPECT_EQ(r.status, 2) << query;
    EXPECT_EQ(r.out, "") << query;
    EXPECT_EQ(r.err, "LOOKIX: " + hint + ", and build its indexes again\n")
        << query;
  }
  // Converted as it says, it is read.
  WriteFile(Path("EDICT"), Iconv(utf8, "EUC-JP", "UTF-8"));
  ASSERT_EQ(RunProgram(kGlosix, {}, dir_).status, 0);
  ASSERT_EQ(RunProgram(kKantix, {}, dir_).status, 0);
  EXPECT_EQ(RunProgram(kLookix, {"check"}, dir_).status, 0);
  EXPECT_EQ(RunProgram(kLookix, {"water"}, dir_).status, 0);
}

TEST_F(FitDictionaryTest, BadArguments) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"in"},
      {"in", "out", "more"},
      {"--bogus", "in", "out"},
      {"in", "out", "--dropped"}};
  for (const auto& args : cases) {
    auto r = RunProgram(kFit, args, dir_);
    EXPECT_EQ(r.status, 2) << args.size();
    EXPECT_NE(r.err.find("Try 'fit-dictionary --help'."), std::string::npos);
  }
  auto r = RunProgram(kFit, {"--help"}, dir_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("Usage: fit-dictionary", 0), 0u);
}

// The first character of a line, as the fit counts it.
std::string First(const std::string& line) {
  unsigned char b = static_cast<unsigned char>(line[0]);
  return line.substr(0, b == 0x8F ? 3 : (b >= 0x80 ? 2 : 1));
}

TEST_F(FitDictionaryTest, RealDictionaryKeepsEveryCommonWordAndFirstCharacter) {
  const std::string full = ReadFile("/usr/share/edict/edict");
  if (full.empty())
    GTEST_SKIP() << "no /usr/share/edict/edict: apt-get install edict";
  const std::string& fitted = RealDictionaryFitted();
  ASSERT_LT(fitted.size(), kLimit);

  // Its lines are the dictionary's lines in their order.
  std::set<std::string> firsts_in, firsts_out;
  std::size_t at = 0, common_in = 0, common_out = 0;
  for (const fit::Line& l : fit::SplitLines(full)) {
    std::string line = full.substr(l.begin, l.size);
    // EDICT marks a common word with a field of its own.
    bool common = line.find("/(P)/") != std::string::npos;
    common_in += common;
    if (line[0] != ' ' && line[0] != '\n') firsts_in.insert(First(line));
    if (fitted.compare(at, line.size(), line) == 0) {
      at += line.size();
      common_out += common;
      if (line[0] != ' ' && line[0] != '\n') firsts_out.insert(First(line));
    }
  }
  EXPECT_EQ(at, fitted.size()) << "a line of the fit is not the dictionary's";
  EXPECT_EQ(common_out, common_in);
  EXPECT_EQ(firsts_out, firsts_in);

  WriteFile(Path("EDICT"), fitted);
  ASSERT_EQ(RunProgram(kGlosix, {}, dir_).status, 0);
  ASSERT_EQ(RunProgram(kKantix, {}, dir_).status, 0);
  auto r = RunProgram(kLookix, {"check"}, dir_);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  r = RunProgram(kLookix, {"本"}, dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("本 [ほん] "), std::string::npos) << r.out;
}

}  // namespace
}  // namespace testing_util
