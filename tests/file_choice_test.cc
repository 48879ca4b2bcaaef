/*
 * Checks which dictionary files a look-up reads, given the options, the current directory and a
 * system index, here the folder sys. The first two tests lay out files for each row of a table,
 * then ask ChooseFiles for three paths or ChooseSet for a set; the last two compare the help given
 * when there is nothing to read. Every path is relative, so the tests depend on the fixture making
 * a scratch directory the current one. Rows share that directory and must clear it before they
 * fill it.
 */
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
  // Makes an empty file, or empties one that is there; its folder must exist already. A failed
  // ASSERT here ends Touch alone, not the test that called it.
  static void Touch(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fclose(f);
  }
};

TEST_F(FileChoiceTest, OptionsThenTheCurrentDirectoryThenTheSystemIndex) {
  // Serves both as the contents of a full index and as the list of names to clear between rows.
  const std::vector<std::string> all = {"EDICT", "GLOSIX.DIC", "KANTIX.DIC"};
  struct Case {
    const char* name;
    // An empty field is an option that was not given.
    lookix::NamedFiles named;
    std::vector<std::string> here;    // files in the current directory
    std::vector<std::string> system;  // files in the system index
    lookix::FilePaths want;
  };
  // The files that are not named are taken together from one place. With EDICT alone here and all
  // three in sys, all three come from sys; when neither place has them all, the plain names here
  // are the answer, as when there is nothing anywhere. With the dictionary named, only the other
  // two have to be found together. Named files are never created, so their paths must come back
  // without having to exist.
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
    // What an earlier row left would change the choice, and mkdir would fail if sys were still
    // there. Removing a file that is not there fails harmlessly, so those results are ignored.
    std::filesystem::remove_all("sys");
    for (const std::string& f : all) std::remove(f.c_str());
    ASSERT_EQ(::mkdir("sys", 0755), 0);
    for (const std::string& f : c.here) Touch(f);
    for (const std::string& f : c.system) Touch("sys/" + f);
    lookix::FilePaths got = lookix::ChooseFiles(c.named, "sys");
    // Compared one by one, so that a failure shows which of the three paths is wrong.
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
    // One string covers both outcomes: "sys/" means the set in sys was chosen, "sys/EDICT" the
    // three files there without a set.
    std::string want;                 // the set's folder, or a lone EDICT
  };
  // The order these rows fix is a set here, three files here, a set in sys, then files in sys.
  // EDICT alone here does not count as three files, so the set in sys is read. Naming a dictionary
  // passes over the sets in both places, and a set named as "sys" comes back as "sys/", with the
  // slash added.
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
    // SET is not among the names in `all`, so it needs a removal of its own.
    std::remove("SET");
    ASSERT_EQ(::mkdir("sys", 0755), 0);
    // `dir` is put before each name: empty for the current directory, "sys/" for the system index.
    // It also decides which of the row's two lists is laid out.
    for (const std::string& dir : {std::string(""), std::string("sys/")}) {
      for (const std::string& f : dir.empty() ? c.here : c.system) {
        // SET needs real contents, because ChooseSet reads it and refuses one that names no
        // dictionary. The other files can stay empty, and the folder words/1 is not needed for the
        // choice.
        if (f == "SET") {
          testing_util::WriteFile(dir + f, "words EDICT words/1\n");
        } else {
          Touch(dir + f);
        }
      }
    }
    lookix::SetPaths set;
    // Stops the whole table at the first failure, since `set` would have nothing to compare.
    ASSERT_TRUE(lookix::ChooseSet(c.named, "sys", &set).ok()) << c.name;
    EXPECT_EQ(
        set.lone() ? set.dictionaries[0].parts[0].files.dictionary : set.folder,
        c.want)
        << c.name;
  }
}

// With nothing to read, what to do: the packages (edict-indexes alone when
// the dictionary is installed), a set built and named, an index by hand.
TEST_F(FileChoiceTest, NoIndexSaysWhatToDo) {
  // The opening and the closing lines are the same in both cases below; only the advice between
  // them depends on whether the dictionary is installed.
  const std::string head =
      "LOOKIX: there is no dictionary to look words up in: the current "
      "directory holds no EDICT and its index files, and there is no "
      "system index in sys.\n";
  const std::string tail =
      "LOOKIX: (in a set's folder, LOOKIX reads the set without --set; an "
      "EDICT below 16 MiB is indexed in its own directory by GLOSIX and "
      "KANTIX run there)\n";
  // The second argument is the path whose presence stands for an installed dictionary. Nothing has
  // that name here, so both packages are advised.
  EXPECT_EQ(lookix::NoIndexHelp("sys", "no-such-edict"),
            head +
                "LOOKIX: the Debian packages edict (the dictionary) and "
                "edict-indexes (these programs) build the system index when "
                "both are installed:\n"
                "LOOKIX:     sudo apt install edict edict-indexes\n"
                "LOOKIX: or build a set of an EDICT file of your own in a "
                "folder, and name it:\n"
                "LOOKIX:     build-dictionary-set --words FILE ~/edict-set\n"
                "LOOKIX:     LOOKIX --set ~/edict-set water\n" +
                tail);
  // An empty file is enough to count as installed. The advice then leaves edict out of the apt
  // command, and build-dictionary-set is shown without --words.
  Touch("edict");
  EXPECT_EQ(lookix::NoIndexHelp("sys", "edict"),
            head +
                "LOOKIX: the dictionary edict is installed; the Debian "
                "package edict-indexes builds the system index of it when it "
                "is installed:\n"
                "LOOKIX:     sudo apt install edict-indexes\n"
                "LOOKIX: or build the set of the installed dictionaries in a "
                "folder of your own, and name it:\n"
                "LOOKIX:     build-dictionary-set ~/edict-set\n"
                "LOOKIX:     LOOKIX --set ~/edict-set water\n" +
                tail);
}

// A set named that is not there: what a set's folder holds, how to build
// one; a SET there that cannot be read says so as before.
TEST_F(FileChoiceTest, ASetNamedThatIsNotThere) {
  // Only the set is named; the other options stay empty.
  lookix::NamedFiles named;
  named.set = "nosuch";
  lookix::SetPaths set;
  base::Status s = lookix::ChooseSet(named, "sys", &set);
  // The fault is checked apart from the wording, as it tells a missing set from other failures.
  EXPECT_EQ(s.fault(), base::Fault::kMissing);
  EXPECT_EQ(s.message(),
            "LOOKIX: there is no set in nosuch (no nosuch/SET): a set's "
            "folder holds a file SET, which names the dictionaries, and a "
            "folder for each part of each (words/1, names/1, ...) with its "
            "EDICT, GLOSIX.DIC and KANTIX.DIC.\n"
            "LOOKIX: build-dictionary-set builds one of the installed "
            "dictionaries (or of those --words, --names and --computing "
            "name):\n"
            "LOOKIX:     build-dictionary-set nosuch\n");
  // ChooseSet must give the very text of MissingSetHelp, so the two cannot drift apart.
  EXPECT_EQ(s.message(), lookix::MissingSetHelp("nosuch"));
  // This folder does have a SET, but with only a comment line in it, so the failure is about its
  // contents and not about a missing set. The name is given with its slash this time.
  ASSERT_EQ(::mkdir("empty", 0755), 0);
  testing_util::WriteFile("empty/SET", "# nothing\n");
  named.set = "empty/";
  s = lookix::ChooseSet(named, "sys", &set);
  // Looks for the telling phrase only, which leaves the rest of the message free to change.
  EXPECT_NE(s.message().find("it names no dictionary"), std::string::npos)
      << s.message();
}

}  // namespace
