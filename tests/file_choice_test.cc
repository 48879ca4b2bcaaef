#include "reader/file_choice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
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
       {"my.edict", "e.dic", "j.dic", {}},
       all,
       all,
       {"my.edict", "e.dic", "j.dic"}},
      {"an option names the dictionary, the rest here",
       {"my.edict", {}, {}, {}},
       {"GLOSIX.DIC", "KANTIX.DIC"},
       all,
       {"my.edict", "GLOSIX.DIC", "KANTIX.DIC"}},
      {"an option names the dictionary, the rest from the system",
       {"my.edict", {}, {}, {}},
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

// A set is read where no file is named: the one here, whatever files it
// holds beside its SET (a set's folder has the three for MOJIKA), then,
// where no three files stand here, the system's; a set named is that set.
TEST_F(FileChoiceTest, SetsAfterTheFilesHere) {
  const std::vector<std::string> all = {"EDICT", "GLOSIX.DIC", "KANTIX.DIC"};
  struct Case {
    const char* name;
    lookix::NamedFiles named;
    std::vector<std::string> here;    // files here; "SET" a set
    std::vector<std::string> system;  // files in the system index
    std::string want;                 // the set's folder, or a lone EDICT
  };
  const Case cases[] = {
      {"a set here before the three files here",
       {},
       {"EDICT", "GLOSIX.DIC", "KANTIX.DIC", "SET"},
       {"SET"},
       "./"},
      {"three files here before the system's set",
       {},
       {"EDICT", "GLOSIX.DIC", "KANTIX.DIC"},
       {"SET"},
       "EDICT"},
      {"a set here", {}, {"SET"}, {"SET"}, "./"},
      {"a set here before the system's files", {}, {"SET"}, all, "./"},
      {"the system's set",
       {},
       {"EDICT"},
       {"SET", "EDICT", "GLOSIX.DIC", "KANTIX.DIC"},
       "sys/"},
      {"the system's files", {}, {}, all, "sys/EDICT"},
      {"a file named: a lone dictionary",
       {"my.edict", {}, {}, {}},
       {"SET"},
       {"SET"},
       "my.edict"},
      {"a set named", {{}, {}, {}, "sys"}, all, {"SET"}, "sys/"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all("sys");
    for (const std::string& f : all) std::remove(f.c_str());
    std::remove("SET");
    ASSERT_EQ(::mkdir("sys", 0755), 0);
    for (const std::string& dir : {std::string(""), std::string("sys/")}) {
      for (const std::string& f : dir.empty() ? c.here : c.system) {
        if (f == "SET") {
          testing_util::WriteFile(dir + f, "words EDICT words/1\n");
        } else {
          Touch(dir + f);
        }
      }
    }
    lookix::SetPaths set;
    ASSERT_TRUE(lookix::ChooseSet(c.named, "sys", &set).ok()) << c.name;
    EXPECT_EQ(
        set.lone() ? set.dictionaries[0].parts[0].files.dictionary : set.folder,
        c.want)
        << c.name;
  }
}

}  // namespace
