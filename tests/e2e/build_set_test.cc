// build-dictionary-set and what is not its own: a folder of the user's is
// refused and left as it was, a set it built is rebuilt in place, and what
// builds killed at any moment leave beside the set the next build removes,
// and nothing else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/test_server.h"
#include "tests/e2e/test_util.h"

namespace testing_util {
namespace {

namespace fs = std::filesystem;

const std::string kBuildSet = BUILD_SET_BIN;

// Everything under `dir`: each entry's path, and its kind with its bytes or
// its link's target.
std::map<std::string, std::string> Tree(const std::string& dir) {
  std::map<std::string, std::string> tree;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string rel = it->path().lexically_relative(dir).string();
    const fs::file_status st = it->symlink_status();
    if (fs::is_symlink(st)) {
      tree[rel] = "link " + fs::read_symlink(it->path()).string();
    } else if (fs::is_directory(st)) {
      tree[rel] = "folder";
    } else {
      tree[rel] = "file " + ReadFile(it->path().string());
    }
  }
  return tree;
}

// What a set of words, names and computing terms, each in one part, holds.
const std::vector<std::string> kSetEntries = {"EDICT",
                                              "GLOSIX.DIC",
                                              "KANTIX.DIC",
                                              "SET",
                                              "computing",
                                              "computing/1",
                                              "computing/1/EDICT",
                                              "computing/1/GLOSIX.DIC",
                                              "computing/1/KANTIX.DIC",
                                              "names",
                                              "names/1",
                                              "names/1/EDICT",
                                              "names/1/GLOSIX.DIC",
                                              "names/1/KANTIX.DIC",
                                              "words",
                                              "words/1",
                                              "words/1/EDICT",
                                              "words/1/GLOSIX.DIC",
                                              "words/1/KANTIX.DIC"};

class BuildSetTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Sources();
  }
  void Sources() {
    WriteFile(Path("words.edict"), Sample());
    WriteFile(Path("names.edict"),
              Euc("　？？？ /ENAMDICT/\n田中 [たなか] /(s) Tanaka/\n"));
  }
  std::vector<std::string> Args(const std::string& dir) const {
    return {"--words",     "words.edict", "--names", "names.edict",
            "--computing", "words.edict", dir};
  }
  RunResult BuildSet(const std::string& dir) {
    return RunProgram(kBuildSet, Args(dir), dir_);
  }
  // The entries of the set in `dir`, checked whole: a look-up through it
  // finds a word and a name.
  void ExpectWholeSet(const std::string& dir, const std::string& context) {
    std::vector<std::string> got;
    for (const auto& [path, what] : Tree(Path(dir))) got.push_back(path);
    EXPECT_EQ(got, kSetEntries) << context;
    const RunResult r = RunProgram(
        kLookix, {"--set", Path(dir), "--count", "water", "Tanaka"}, dir_);
    EXPECT_EQ(r.status, 0) << context << r.err;
  }
  // Starts a build of `dir`, its output thrown away: its process.
  pid_t Start(const std::string& dir) {
    std::vector<std::string> words = {kBuildSet};
    for (const std::string& a : Args(dir)) words.push_back(a);
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      if (::chdir(dir_.c_str()) != 0) ::_exit(127);
      ExecProgram(words);
    }
    return pid;
  }
};

TEST_F(BuildSetTest, AFolderOfOtherFilesIsRefusedAndLeftAsItWas) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::vector<std::string> said;  // in the message
  };
  const auto built_then = [&](std::function<void()> change) {
    return [this, change] {
      ASSERT_EQ(BuildSet("set").status, 0);
      change();
    };
  };
  const Case cases[] = {
      {"dotfiles and a nested folder",
       [&] {
         fs::create_directories(Path("set/Documents/drafts"));
         WriteFile(Path("set/.bashrc"), "alias ll='ls -l'\n");
         WriteFile(Path("set/.profile"), "\n");
         WriteFile(Path("set/Documents/thesis.txt"), "chapter 1\n");
         WriteFile(Path("set/Documents/drafts/1.txt"), "draft\n");
       },
       {".bashrc, .profile, Documents/."}},
      {"many files: a few named",
       [&] {
         fs::create_directory(Path("set"));
         for (char c = 'a'; c <= 'h'; ++c)
           WriteFile(Path(std::string("set/") + c), "x");
       },
       {"a, b, c, d, e (and 3 more)"}},
      {"a set with a file of the user's in a part",
       built_then([&] { WriteFile(Path("set/words/1/notes.txt"), "mine"); }),
       {"words/1/notes.txt."}},
      {"a set with a folder SET does not name",
       built_then([&] { fs::create_directories(Path("set/words/9")); }),
       {"words/9/."}},
      {"a set whose link is a file of the user's",
       built_then([&] {
         fs::remove(Path("set/EDICT"));
         WriteFile(Path("set/EDICT"), "my own dictionary\n");
       }),
       {"EDICT."}},
      {"a SET that names a part elsewhere",
       [&] {
         fs::create_directories(Path("set/words/1"));
         WriteFile(Path("set/SET"), "words words.edict ../elsewhere\n");
       },
       {"SET, words/."}},
      {"a file",
       [&] { WriteFile(Path("set"), "a file\n"); },
       {"is not a folder"}},
  };
  for (const Case& c : cases) {
    Fresh();
    Sources();
    c.setup();
    const auto before = Tree(dir_);
    const RunResult r = BuildSet("set");
    EXPECT_EQ(r.status, 2) << c.name;
    for (const std::string& s : c.said)
      EXPECT_NE(r.err.find(s), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(Tree(dir_), before) << c.name;
  }
}

TEST_F(BuildSetTest, BuiltInANewOrEmptyFolderAndRebuiltInPlace) {
  for (const char* start : {"new", "empty", "a link to a set"}) {
    Fresh();
    Sources();
    std::string dir = "set";
    if (start == std::string("empty")) fs::create_directory(Path("set"));
    if (start == std::string("a link to a set")) {
      ASSERT_EQ(BuildSet("real").status, 0);
      fs::create_directory_symlink("real", Path("set"));
    }
    for (int build = 0; build < 2; ++build) {
      const RunResult r = BuildSet("set");
      ASSERT_EQ(r.status, 0) << start << r.err;
      EXPECT_EQ(r.err, "") << start;
      ExpectWholeSet("set", start);
    }
    std::vector<std::string> beside = {"names.edict", "set", "words.edict"};
    if (start == std::string("a link to a set")) {
      EXPECT_TRUE(fs::is_symlink(Path("set")));
      beside = {"names.edict", "real", "set", "words.edict"};
    }
    EXPECT_EQ(ListDir(dir_), beside) << start;
  }
}

// Builds killed at random moments, each by SIGKILL to build-dictionary-set
// alone, as a user's kill would: the set stays whole throughout, and after
// the next build nothing of theirs is left.
TEST_F(BuildSetTest, BuildsKilledAtRandomLeaveNothingAfterTheNextBuild) {
  const auto began = std::chrono::steady_clock::now();
  ASSERT_EQ(BuildSet("set").status, 0);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - began);
  const unsigned seed = std::random_device()();
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> moment(0, took.count());
  for (int i = 0; i < 20; ++i) {
    const pid_t pid = Start("set");
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(Exists(Path("set/SET"))) << "seed " << seed << ", kill " << i;
  }
  const RunResult r = BuildSet("set");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "seed " << seed;
  EXPECT_EQ(ListDir(dir_),
            (std::vector<std::string>{"names.edict", "set", "words.edict"}))
      << "seed " << seed;
  ExpectWholeSet("set", "after the kills");
}

// A disk that fills during a build is said to be full, whichever write
// finds it, and nothing is left on it. The disk is a small tmpfs, mounted
// where only the test sees it (a mount namespace of its own): the test
// needs the right to make one.
TEST_F(BuildSetTest, AFullDiskIsSaid) {
  struct Case {
    const char* size;
    std::string command;
    std::string said;
  };
  const std::string build = kBuildSet +
                            " --words words.edict --names words.edict "
                            "--computing words.edict small/set";
  const Case cases[] = {
      // The dictionaries are cut and built at once: which write finds the
      // disk full first varies, a part's or a builder's.
      {"4k", build, "build-dictionary-set: "},
      {"48k", build, "build-dictionary-set: "},
      {"8k", kFit + " --parts small/parts big.edict",
       "fit-dictionary: can't write "},
  };
  std::string big = Sample();
  for (int i = 0; i < 5; ++i) big += Sample().substr(Sample().find('\n') + 1);
  WriteFile(Path("big.edict"), big);
  for (const Case& c : cases) {
    fs::create_directory(Path("small"));
    const std::string script = std::string("mount -t tmpfs -o size=") + c.size +
                               " tmpfs small || exit 77; " + c.command +
                               " 2>err; echo $? >status; ls -A small >left";
    const RunResult r =
        RunProgram("unshare", {"--mount", "sh", "-c", script}, dir_);
    if (!Exists(Path("status")))
      GTEST_SKIP() << "no tmpfs of our own (" << r.status << "): " << r.err;
    const std::string err = ReadFile(Path("err"));
    EXPECT_EQ(ReadFile(Path("status")), "1\n") << c.command << err;
    EXPECT_NE(err.find(c.said), std::string::npos) << c.command << err;
    EXPECT_NE(err.find("the disk is full"), std::string::npos)
        << c.command << err;
    EXPECT_EQ(ReadFile(Path("left")), "") << c.command;
    for (const char* file : {"err", "status", "left"}) fs::remove(Path(file));
  }
  // A device that is full, for fit-dictionary, which writes to it straight.
  const RunResult r = RunProgram(kFit, {"words.edict", "/dev/full"}, dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "fit-dictionary: can't write /dev/full: the disk is full\n");
}

// In a set's folder, which holds EDICT, GLOSIX.DIC and KANTIX.DIC links to
// its first part for MOJIKA, the look-ups, the check and the server read
// the whole set: names too, every part checked.
TEST_F(BuildSetTest, ASetsFolderIsReadAsTheSet) {
  ASSERT_EQ(BuildSet("set").status, 0);
  const std::string set = Path("set");
  RunResult r = RunProgram(kLookix, {"--raw", "Tanaka"}, set);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Utf8(r.out).find("田中 [たなか] /(s) Tanaka/\n"), std::string::npos)
      << Utf8(r.out);
  r = RunProgram(kLookix, {"check"}, set);
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* part :
       {"./words/1/EDICT", "./names/1/EDICT", "./computing/1/EDICT"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  TestServer server(set, {"--port", "0"});
  ASSERT_GT(server.port(), 0) << server.first_line();
  EXPECT_NE(server.first_line().find("serving ./SET"), std::string::npos)
      << server.first_line();
  const auto res = server.Client().Get("/api/lookup?q=Tanaka");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->body.find("\"names\""), std::string::npos) << res->body;
  EXPECT_EQ(server.Stop(), 0);
}

// A dictionary whose file name holds blanks: SET's words stand between
// blanks, so the name is written with %20, and the set is read and built
// again.
TEST_F(BuildSetTest, ADictionaryNamedWithBlanks) {
  WriteFile(Path("my words 100%.edict"), Sample());
  const std::vector<std::string> args = {
      "--words",     "my words 100%.edict", "--names", "names.edict",
      "--computing", "words.edict",         "set"};
  for (int build = 0; build < 2; ++build) {
    const RunResult r = RunProgram(kBuildSet, args, dir_);
    ASSERT_EQ(r.status, 0) << build << r.err;
  }
  EXPECT_NE(ReadFile(Path("set/SET"))
                .find("\nwords my%20words%20100%25.edict words/1\n"),
            std::string::npos)
      << ReadFile(Path("set/SET"));
  ExpectWholeSet("set", "blanks in a name");
}

// A set named that is not there says what a set is and how to build it,
// for look-ups and the server alike; built as it says, it is read.
TEST_F(BuildSetTest, ASetNamedThatIsNotThereSaysHowToBuildIt) {
  const std::string advice = "LOOKIX:     build-dictionary-set set\n";
  RunResult r = RunProgram(kLookix, {"--set", "set", "water"}, dir_);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("LOOKIX: there is no set in set (no set/SET): ", 0), 0u)
      << r.err;
  EXPECT_NE(r.err.find(advice), std::string::npos) << r.err;
  r = RunProgram(kLookix, {"serve", "--port", "0", "--set", "set"}, dir_);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(advice), std::string::npos) << r.err;
  ASSERT_EQ(BuildSet("set").status, 0);
  r = RunProgram(kLookix, {"--set", "set", "water"}, dir_);
  EXPECT_EQ(r.status, 0) << r.err;
}

// Folders of a work folder's name that no build left are kept, and said.
TEST_F(BuildSetTest, FoldersOfTheNameThatNoBuildLeftAreKept) {
  ASSERT_EQ(BuildSet("set").status, 0);
  fs::create_directory(Path("set.new.thesis"));
  WriteFile(Path("set.new.thesis/chapter1.txt"), "mine\n");
  fs::create_directory(Path("set.new.EMPTY1"));
  fs::permissions(Path("set.new.EMPTY1"), fs::perms(0755));
  // What a killed build leaves: its marker, a part half written.
  fs::create_directories(Path("set.new.Ab3xYz/words.Qq1234/1"));
  WriteFile(Path("set.new.Ab3xYz/.build-dictionary-set"), "");
  WriteFile(Path("set.new.Ab3xYz/words.Qq1234/1/EDICT"), "half");
  // A set a build had put aside, and an empty folder as mkdtemp makes it.
  fs::create_directory(Path("set.new.0ld5et"));
  fs::copy(Path("set"), Path("set.new.0ld5et"),
           fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  fs::create_directory(Path("set.new.empty0"));
  fs::permissions(Path("set.new.empty0"), fs::perms(0700));
  // Another set's.
  fs::create_directory(Path("other.new.Ab3xYz"));
  WriteFile(Path("other.new.Ab3xYz/.build-dictionary-set"), "");

  const RunResult r = BuildSet("set");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ListDir(dir_),
            (std::vector<std::string>{"names.edict", "other.new.Ab3xYz", "set",
                                      "set.new.EMPTY1", "set.new.thesis",
                                      "words.edict"}));
  EXPECT_EQ(ReadFile(Path("set.new.thesis/chapter1.txt")), "mine\n");
  for (const char* kept : {"set.new.thesis is kept", "set.new.EMPTY1 is kept"})
    EXPECT_NE(r.err.find(kept), std::string::npos) << r.err;
  ExpectWholeSet("set", "beside kept folders");
}

}  // namespace
}  // namespace testing_util
