// Faults end to end: the disk filling while each kind of file is written
// (a file-size limit gives real short writes), and a run file cut short
// before the join. Each fault gives its message and exit status 1, and
// leaves on disk what was written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/test_util.h"

namespace testing_util {
namespace {

class FaultsTest : public ProgramTest {
 protected:
  // Runs `program` under a limit of `limit` bytes per file and checks the
  // message, the status and the files left.
  // `setup` fills the directory first.
  void ExpectDiskFull(
      const std::string& program, const std::string& dict, long limit,
      const std::vector<std::string>& files, const std::string& what,
      const std::function<void()>& setup = [] {}) {
    Fresh();
    WriteFile(Path("EDICT"), dict);
    setup();
    RunOptions options;
    options.file_size_limit = limit;
    auto r = RunProgram(program, {}, dir_, options);
    EXPECT_EQ(r.status, 1) << what;
    const std::string message = "Writting Error or Disk Full!\n";
    EXPECT_TRUE(r.out.size() >= message.size() &&
                r.out.compare(r.out.size() - message.size(), message.size(),
                              message) == 0)
        << what << "\n"
        << r.out.substr(r.out.size() > 200 ? r.out.size() - 200 : 0);
    EXPECT_EQ(ListDir(dir_), files) << what;
    for (const std::string& f : ListDir(dir_)) {
      EXPECT_LE(static_cast<long>(std::filesystem::file_size(Path(f))),
                f == "EDICT" ? static_cast<long>(dict.size()) : limit)
          << what << ": " << f;
    }
  }
};

TEST_F(FaultsTest, IndexFileOnAFullDisk) {
  const std::string dict = Sample();
  // An older index in the way, longer than any limit: it is written over,
  // and what is left of it is cut where the writes stopped.
  const auto older = [this](const char* name) {
    return [this, name] { WriteFile(Path(name), std::string(200000, 'o')); };
  };
  for (long limit : {0L, 100L, 39999L, 40000L, 40002L}) {
    const std::string what = "GLOSIX index, limit " + std::to_string(limit);
    ExpectDiskFull(kGlosix, dict, limit, {"EDICT", "GLOSIX.DIC"}, what);
    if (limit >= 40000) {
      // The table at its head is still the placeholder.
      EXPECT_EQ(ReadFile(Path("GLOSIX.DIC")).substr(0, 40000),
                std::string(40000, '\0'));
    }
    const std::string left = ReadFile(Path("GLOSIX.DIC"));
    ExpectDiskFull(kGlosix, dict, limit, {"EDICT", "GLOSIX.DIC"},
                   what + ", an older index there", older("GLOSIX.DIC"));
    EXPECT_TRUE(ReadFile(Path("GLOSIX.DIC")) == left) << what;
  }
  // The group files of the sample, as a build that works names them.
  Fresh();
  WriteFile(Path("EDICT"), dict);
  const std::string out = RunProgram(kKantix, {}, dir_).out;
  const long size = static_cast<long>(ReadFile(Path("KANTIX.DIC")).size());
  std::vector<std::string> groups;
  for (std::size_t at = out.find("Joining "); at != std::string::npos;
       at = out.find("Joining ", at + 1)) {
    groups.push_back(out.substr(at + 8, 12));
  }
  ASSERT_GT(groups.size(), 5u);
  std::vector<std::string> before_kana = {"EDICT"};
  before_kana.insert(before_kana.end(), groups.begin(), groups.end());
  before_kana.push_back("KANTIX.DIC");
  for (long limit : {0L, 100L, 26000L, 30000L, 45199L}) {
    const std::string what = "KANTIX index, limit " + std::to_string(limit);
    ExpectDiskFull(kKantix, dict, limit, before_kana, what);
    const std::string left = ReadFile(Path("KANTIX.DIC"));
    ExpectDiskFull(kKantix, dict, limit, before_kana,
                   what + ", an older index there", older("KANTIX.DIC"));
    EXPECT_TRUE(ReadFile(Path("KANTIX.DIC")) == left) << what;
  }
  // Inside the kana section and the notice: the group files stay too.
  for (long limit : {size - 62 - 30, size - 1}) {
    ExpectDiskFull(kKantix, dict, limit, before_kana,
                   "KANTIX index, limit " + std::to_string(limit));
  }
}

TEST_F(FaultsTest, RunFileOnAFullDisk) {
  const std::string dict = Sample();
  for (long limit : {0L, 100L, 40000L, 40005L}) {
    ExpectDiskFull(Variant("GLOSIX", 30), dict, limit, {"EDICT", "GLOSIX.000"},
                   "GLOSIX run file, limit " + std::to_string(limit));
  }
  // KANTIX spills at the first kanji after the store's 3 bytes; its group
  // files are still in their buffers then.
  const std::string kanji = "\xc6\xfc\xcb\xdc\xb8\xec [\xa4\xcb] /x/\n";
  for (long limit : {0L, 26000L, 26001L}) {
    ExpectDiskFull(Variant("KANTIX", 3), kanji + kanji, limit,
                   {"EDICT", "EDICT.000"},
                   "KANTIX run file, limit " + std::to_string(limit));
  }
}

TEST_F(FaultsTest, KanaGroupFileOnAFullDisk) {
  // Alternating groups: every line ends a kana run, so the group files fill
  // their buffers and are written during the scan.
  std::string dict;
  for (int i = 0; i < 1500; ++i)
    dict += i % 2 ? "\xa4\xab /ka/\n" : "\xa4\xa2 /a/\n";
  for (long limit : {0L, 6L, 1000L}) {
    ExpectDiskFull(kKantix, dict, limit,
                   {"EDICT", "EdicKana.001", "EdicKana.010"},
                   "group file, limit " + std::to_string(limit));
  }
}

TEST_F(FaultsTest, RunFileCutShortBeforeTheJoin) {
  struct Case {
    std::string program;
    std::string run_file;
    std::string dict;
  };
  const std::string sample = Sample();
  const Case cases[] = {
      {Variant("GLOSIX", 30), "GLOSIX.000", sample},
      {Variant("KANTIX", 3), "EDICT.000", sample},
  };
  for (const Case& c : cases) {
    Fresh();
    // The dictionary comes through a pipe: all but its last line, then,
    // once two run files exist (so the first is complete), the first is
    // cut, and then the last line comes.
    const std::size_t last = c.dict.rfind('\n', c.dict.size() - 2) + 1;
    RunOptions options;
    const std::string dir = dir_;
    options.feed =
        [&](const std::function<void(const std::string&)>& write_all) {
          write_all(c.dict.substr(0, last));
          const std::string second =
              dir + "/" + c.run_file.substr(0, c.run_file.size() - 1) + "1";
          for (int i = 0; i < 1000 && !std::filesystem::exists(second); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          std::filesystem::resize_file(dir + "/" + c.run_file, 26001);
          write_all(c.dict.substr(last));
        };
    auto r = RunProgram(c.program, {"/dev/stdin", "INDEX"}, dir_, options);
    EXPECT_EQ(r.status, 1) << c.program;
    const std::string message =
        "Can't read temporary file: " + c.run_file + "\n";
    EXPECT_TRUE(r.out.size() >= message.size() &&
                r.out.compare(r.out.size() - message.size(), message.size(),
                              message) == 0)
        << c.program << "\n"
        << r.out.substr(r.out.size() > 300 ? r.out.size() - 300 : 0);
    EXPECT_TRUE(std::filesystem::exists(Path(c.run_file))) << c.program;
  }
}

}  // namespace
}  // namespace testing_util
