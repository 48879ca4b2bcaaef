#include "reader/file_choice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/scratch_dir.h"
#include "tests/test_files.h"

namespace {

class FileChoiceTest : public InScratchDirTest {
 protected:
  static void Touch(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fclose(f);
  }
};

TEST_F(FileChoiceTest, OptionsThenTheCurrentDirectoryThenTheSystemIndex) {
  const std::vector<std::string> all = {"EDICT", "GLOSIX.DIC", "KANTIX.DIC"};
  struct Case {
    const char* name;
    lookix::NamedFiles named;
    std::vector<std::string> here;    // files in the current directory
    std::vector<std::string> system;  // files in the system index
    lookix::FilePaths want;
  };
  const Case cases[] = {
      {"nothing anywhere", {}, {}, {}, {"EDICT", "GLOSIX.DIC", "KANTIX.DIC"}},
      {"all here", {}, all, all, {"EDICT", "GLOSIX.DIC", "KANTIX.DIC"}},
      {"only the system index",
       {},
       {},
       all,
       {"sys/EDICT", "sys/GLOSIX.DIC", "sys/KANTIX.DIC"}},
      {"a part here: the system index whole",
       {},
       {"EDICT"},
       all,
       {"sys/EDICT", "sys/GLOSIX.DIC", "sys/KANTIX.DIC"}},
      {"a part here, a part in the system index",
       {},
       {"EDICT"},
       {"GLOSIX.DIC", "KANTIX.DIC"},
       {"EDICT", "GLOSIX.DIC", "KANTIX.DIC"}},
      {"options name all",
       {"my.edict", "e.dic", "j.dic"},
       all,
       all,
       {"my.edict", "e.dic", "j.dic"}},
      {"an option names the dictionary, the rest here",
       {"my.edict", {}, {}},
       {"GLOSIX.DIC", "KANTIX.DIC"},
       all,
       {"my.edict", "GLOSIX.DIC", "KANTIX.DIC"}},
      {"an option names the dictionary, the rest from the system",
       {"my.edict", {}, {}},
       {},
       {"GLOSIX.DIC", "KANTIX.DIC"},
       {"my.edict", "sys/GLOSIX.DIC", "sys/KANTIX.DIC"}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all("sys");
    for (const std::string& f : all) std::remove(f.c_str());
    ASSERT_EQ(::mkdir("sys", 0755), 0);
    for (const std::string& f : c.here) Touch(f);
    for (const std::string& f : c.system) Touch("sys/" + f);
    lookix::FilePaths got = lookix::ChooseFiles(c.named, "sys");
    EXPECT_EQ(got.dictionary, c.want.dictionary) << c.name;
    EXPECT_EQ(got.english, c.want.english) << c.name;
    EXPECT_EQ(got.japanese, c.want.japanese) << c.name;
  }
}

}  // namespace
