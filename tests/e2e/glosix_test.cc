// GLOSIX run as a user runs it, in a temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "base/coding.h"
#include "tests/e2e/build_check.h"
#include "tests/e2e/english_model.h"
#include "tests/e2e/test_util.h"

namespace testing_util {
namespace {

const std::string kBanner =
    "GLOSIX: Generating English->Kana/Kanji Index File GLOSIX.DIC for "
    "EDICT..\n";

// 水 [みず] /water/
const std::string kWaterLine = "\xbf\xe5 [\xa4\xdf\xa4\xba] /water/\n";

class GlosixTest : public ProgramTest {
 protected:
  // Builds `dict` as EDICT with `program`, checked against the model for
  // `budget`; the number of run files written.
  int ExpectBuild(const std::string& program, std::size_t budget,
                  const std::string& dict, const std::string& what) {
    WriteFile(Path("EDICT"), dict);
    // Unlike the Japanese model, this one predicts the exit status too, because a small budget can
    // make the build fail with too many run files.
    const english_model::Build want =
        english_model::Expect(dict, budget, "EDICT", "GLOSIX.DIC");
    return ExpectBuildAsModelled(
        program, dir_, "GLOSIX.DIC",
        {want.status, want.console, english_model::IndexBytes(want.lists)},
        what);
  }
};

TEST_F(GlosixTest, EmptyDictionary) {
  WriteFile(Path("EDICT"), "");
  auto r = RunProgram(kGlosix, {}, dir_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + "\nMAXLEN=    0\n");
  std::string want;
  // The table has 10000 four-byte entries, 40000 bytes in all. With no words every bucket is
  // empty, so each entry holds the position just past the table, 40000, plus the bias 0xFFFF0000.
  for (int i = 0; i < 10000; ++i) want += Le32(0xFFFF0000u + 40000);
  EXPECT_EQ(ReadFile(Path("GLOSIX.DIC")), want);
}

TEST_F(GlosixTest, OneLineWithWater) {
  WriteFile(Path("EDICT"), kWaterLine);
  auto r = RunProgram(kGlosix, {}, dir_);
  EXPECT_EQ(r.status, 0);
  // MAXLEN is the size of the longest bucket in bytes, not in entries: the single offset stored
  // here takes 3.
  EXPECT_EQ(r.out, kBanner + "entry=0 line=0 \r\nMAXLEN=    3\n");
  std::string want;
  // "water" falls in bucket 818. A bucket runs from its own entry to the next one, so entries 0 to
  // 818 stay at 40000 and those from 819 on move to 40003, which gives bucket 818 three bytes and
  // leaves the others empty.
  for (int i = 0; i <= 818; ++i) want += Le32(0xFFFF0000u + 40000);
  for (int i = 819; i < 10000; ++i) want += Le32(0xFFFF0000u + 40003);
  // The offset of the first line is 0, written in three bytes. The explicit length is needed
  // because a plain C string would end at the first NUL.
  want += std::string("\0\0\0", 3);
  EXPECT_EQ(ReadFile(Path("GLOSIX.DIC")), want);
}

TEST_F(GlosixTest, SmallDictionariesMatchTheModel) {
  const std::string kanji = "\xbf\xe5";
  // The kanji, the " /" and the 1015 spaces fill bytes 0 to 1018, so "catalog" lies on bytes 1019
  // to 1025, across the point where a long line is cut. The words after it belong to the second
  // piece.
  const std::string long_line = kanji + " /" + std::string(1015, ' ') +
                                "catalog " + "\xa4\xa2 /dog/water/\n";
  struct Case {
    const char* name;
    std::string dict;
  };
  // Each entry aims at one rule of the line scanner. In the second-piece case 2 + 2 + 1021 bytes
  // come first, so the second kanji starts at byte 1025. The string with a NUL is given its
  // length, 13, or it would stop after "dog".
  const Case cases[] = {
      {"a line that begins with ASCII", "water /water/\n" + kWaterLine},
      {"a long line, cut inside a word", long_line + kWaterLine},
      {"a second piece that begins with a kanji",
       kanji + " /" + std::string(1021, 'x') + kanji + " /dog/\n"},
      {"last line without a line feed", kWaterLine + kanji + " /dog cat"},
      {"stop words and short words", kanji + " /(adv) the one/a an ox/\n"},
      {"one word twice, and two words of one bucket",
       kanji + " /cat cat/\n" + kanji + " /Cat CAT/\n"},
      {"carriage returns and NULs",
       kanji + " /cat\r\n" + kanji + std::string(" /dog\0water/\n", 13)},
      {"empty lines", "\n\n" + kWaterLine + "\n"},
      {"the sample dictionary", Sample()},
  };
  // Budget 0 means an unlimited store, so these builds take one pass.
  for (const Case& c : cases) ExpectBuild(kGlosix, 0, c.dict, c.name);
}

TEST_F(GlosixTest, SpilledBuildsMatchTheModelAndTheOnePassFile) {
  const std::string dict = Sample();
  english_model::Build one_pass =
      english_model::Expect(dict, 0, "EDICT", "GLOSIX.DIC");
  // An offset takes 3 bytes, so these budgets hold 4 and 10 offsets. At least two run files are
  // required, or there would be nothing to join and the test would say little about joining.
  for (int budget : {12, 30}) {
    EXPECT_GE(
        ExpectBuild(Variant("GLOSIX", budget), static_cast<std::size_t>(budget),
                    dict, "budget " + std::to_string(budget)),
        2)
        << budget;
    // ExpectBuild has already compared the program with this model, so here the model is compared
    // with itself: once repeats that stand side by side are dropped, the spilled lists must equal
    // those of the one-pass build.
    english_model::Build spilled = english_model::Expect(
        dict, static_cast<std::size_t>(budget), "EDICT", "GLOSIX.DIC");
    EXPECT_EQ(english_model::WithoutAdjacentRepeats(spilled.lists),
              one_pass.lists)
        << budget;
  }
}

TEST_F(GlosixTest, RunCountsOfOneTwoAndMany) {
  const std::string kanji = "\xbf\xe5";
  // Budget 6 holds two entries; every line adds distinct words. After the
  // first spill the store holds the add that was refused, so every second
  // add spills again: 60 adds give 29 spills, and the last one 30.
  struct Case {
    const char* name;
    std::string dict;
    int runs;
  };
  // With budget 6, "cat" and "dog" fill the store and "water" forces the first spill, while the
  // rest is written at the end: 2 files. In the third case line two adds "cat" beside "water", its
  // own "water" spills again, and the last "cat" goes into the new store: 3 files.
  const Case cases[] = {
      {"fits: no run file", kanji + " /cat dog/\n", 0},
      {"one spill during the scan, one at the end",
       kanji + " /cat dog water/\n", 2},
      {"a spill between two adds of one line to one bucket",
       // bucket of "cat" gets this line before and after the spill
       kanji + " /cat dog water/\n" + kanji + " /cat water cat/\n", 3},
      {"many",
       [&] {
         std::string d;
         // Each line starts at a new offset, so none of the 60 adds is dropped as a repeat.
         for (int i = 0; i < 20; ++i) d += kanji + " /cat dog water/\n";
         return d;
       }(),
       30},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExpectBuild(Variant("GLOSIX", 6), 6, c.dict, c.name), c.runs)
        << c.name;
}

// A repeated offset is recognised only while the earlier copy is still in the store. With room for
// one entry, "water" pushes the first "cat" of line two out to a run file, so the second "cat" is
// stored again and joining puts the two copies next to each other.
TEST_F(GlosixTest, DuplicateAcrossASpillIsListedTwiceInARow) {
  const std::string kanji = "\xbf\xe5";
  // Budget 3: one entry. "cat" and "act"... any two words of one line in one
  // bucket are enough: "cat" twice with a spill between needs another word.
  const std::string dict =
      kanji + " /dog cat/\n" + kanji + " /cat water cat/\n";
  WriteFile(Path("EDICT"), dict);
  auto r = RunProgram(Variant("GLOSIX", 3), {}, dir_);
  ASSERT_EQ(r.status, 0) << r.out;
  // The bucket of "cat" in the file the program wrote.
  const std::string file = ReadFile(Path("GLOSIX.DIC"));
  // The whole table must be present before two of its entries are read.
  ASSERT_GE(file.size(), 40000u);
  // Bucket 3112 is that of "cat", and the next entry marks its end. Taking the bias off turns an
  // entry into a position in the file.
  const std::uint32_t begin = Entry32(file, 3112) - 0xFFFF0000u;
  const std::uint32_t end = Entry32(file, 3113) - 0xFFFF0000u;
  ASSERT_LE(end, file.size());
  // The first line is 13 bytes long, so the bucket must hold 0, 13, 13.
  const std::uint32_t second_line =
      static_cast<std::uint32_t>(dict.find('\n') + 1);
  EXPECT_EQ(file.substr(begin, end - begin),
            Le24(0) + Le24(second_line) + Le24(second_line));
}

TEST_F(GlosixTest, TraceLinesForLongBuckets) {
  const std::string kanji = "\xbf\xe5";
  std::string dict;
  // Both words of a line go to one bucket but the line is listed once, so 140 lines grow the
  // bucket to 420 bytes, past the length at which trace lines begin.
  for (int i = 0; i < 140; ++i) dict += kanji + " /cat cat/\n";
  WriteFile(Path("EDICT"), dict);
  // A third argument turns tracing on even when it is empty, and further arguments change nothing.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"EDICT", "GLOSIX.DIC", "x"},
        std::vector<std::string>{"EDICT", "GLOSIX.DIC", "", "more", "args"}}) {
    auto r = RunProgram(kGlosix, args, dir_);
    EXPECT_EQ(r.status, 0);
    english_model::Build want =
        english_model::Expect(dict, 0, "EDICT", "GLOSIX.DIC", /*trace=*/true);
    EXPECT_EQ(r.out, want.console);
    // Lines are 13 bytes. Line 133 finds 133 entries (399 bytes) and adds
    // one: no trace; its repeated word finds 402 bytes: traced, though
    // nothing is added.
    std::size_t first = r.out.find("Add: ");
    EXPECT_EQ(first, r.out.find("Add: os=1729 Hash=3112 Len=402 -> cat\n"
                                "entry=268 line=134 \r"
                                "Add: os=1742 Hash=3112 Len=402 -> cat\n"
                                "Add: os=1742 Hash=3112 Len=405 -> cat\n"));
    // If neither text were found, both searches would return npos and the comparison above would
    // still pass.
    EXPECT_NE(first, std::string::npos);
  }
}

TEST_F(GlosixTest, NamesFromTheCommandLine) {
  WriteFile(Path("my.dict"), kWaterLine);
  // One argument replaces only the dictionary's name; the index keeps its default name, as the
  // banner must show.
  auto r = RunProgram(kGlosix, {"my.dict"}, dir_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
            "GLOSIX: Generating English->Kana/Kanji Index File GLOSIX.DIC for "
            "my.dict..\n");
  r = RunProgram(kGlosix, {"my.dict", "out.idx"}, dir_);
  EXPECT_EQ(r.status, 0);
  // The table's 40000 bytes and one 3-byte offset.
  EXPECT_EQ(ReadFile(Path("out.idx")).size(), 40003u);
}

TEST_F(GlosixTest, TooManyRunFiles) {
  const std::string kanji = "\xbf\xe5";
  std::string dict;
  // With budget 3 each line after the first forces a spill, so 120 lines ask for more run files
  // than the program allows.
  for (int i = 0; i < 120; ++i) dict += kanji + " /water/\n";
  WriteFile(Path("EDICT"), dict);
  auto r = RunProgram(Variant("GLOSIX", 3), {}, dir_);
  english_model::Build want =
      english_model::Expect(dict, 3, "EDICT", "GLOSIX.DIC");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, want.console);
  // The message is 25 characters long and must be the last thing printed, with no line feed after
  // it.
  EXPECT_EQ(r.out.substr(r.out.size() - 25), "Too many temporary files!");
  std::vector<std::string> names = ListDir(dir_);
  // The 99 run files stay behind after the failure, and the index is never created.
  EXPECT_EQ(names.size(), 100u);  // EDICT and GLOSIX.000 to GLOSIX.098
  EXPECT_EQ(names.back(), "GLOSIX.098");
  EXPECT_FALSE(Exists(Path("GLOSIX.DIC")));
}

TEST_F(GlosixTest, Failures) {
  // Two lines give two different offsets, so a store of 3 bytes has to spill on the second one.
  auto dict = [](const std::string& dir) {
    WriteFile(dir + "/EDICT", kWaterLine + kWaterLine);
  };
  const std::string missing =
      "GLOSIX: Can't open file nothere for reading\n"
      "       You need to get a copy of EDICT (By Tobrin & others) from:\n\n"
      "       ftp.example.org : pub/nihongo/edict \n\n"
      "       Otherwise MOJIKA is not able to provide English -> "
      "Kanji/KanaLookup\n";
  // Each row ends with the message expected and the names left in the directory. A directory with
  // the name of an output file makes opening it for writing fail, and /dev/full fails each write
  // as a full disk would. Budget 2 is below the 3 bytes of one entry, so even an emptied store has
  // no room, yet GLOSIX.000 has been written by then.
  ExpectFailures({
      {"dictionary missing",
       kGlosix,
       {"nothere"},
       [](const std::string&) {},
       missing,
       {}},
      {"index is a directory",
       kGlosix,
       {},
       [&](const std::string& d) {
         dict(d);
         ::mkdir((d + "/GLOSIX.DIC").c_str(), 0755);
       },
       "GLOSIX: Can't open file GLOSIX.DIC for writting\n",
       {"EDICT", "GLOSIX.DIC"}},
      {"index on a full disk",
       kGlosix,
       {"EDICT", "/dev/full"},
       dict,
       "Writting Error or Disk Full!\n",
       {"EDICT"}},
      {"run file cannot be created",
       Variant("GLOSIX", 3),
       {},
       [&](const std::string& d) {
         dict(d);
         ::mkdir((d + "/GLOSIX.000").c_str(), 0755);
       },
       "Can't open file for writting: GLOSIX.000\n",
       {"EDICT", "GLOSIX.000"}},
      {"index cannot be created after a spill",
       Variant("GLOSIX", 3),
       {},
       [&](const std::string& d) {
         // "water" and "dog" make the store spill once during the scan. GLOSIX.001 is not among
         // the names expected, so the index has to be opened before the rest of the store is
         // written.
         WriteFile(d + "/EDICT", kWaterLine + "\xbf\xe5 /dog/\n");
         ::mkdir((d + "/GLOSIX.DIC").c_str(), 0755);
       },
       "GLOSIX: Can't open file GLOSIX.DIC for writting\n",
       {"EDICT", "GLOSIX.000", "GLOSIX.DIC"}},
      {"no room for a single entry",
       Variant("GLOSIX", 2),
       {},
       dict,
       "Out of memory!\n",
       {"EDICT", "GLOSIX.000"}},
  });
}

TEST_F(GlosixTest, DictionaryMissingPrintsOnlyTheFourLines) {
  auto r = RunProgram(kGlosix, {}, dir_);
  EXPECT_EQ(r.status, 1);
  // Searching backwards from position 0 can match only at the start, which makes this a test for a
  // prefix.
  EXPECT_EQ(r.out.rfind("GLOSIX: Can't open file EDICT for reading\n", 0), 0u);
  // The dictionary is opened before any output file, so a missing one leaves the directory empty.
  EXPECT_TRUE(ListDir(dir_).empty());
}

TEST_F(GlosixTest, SizeLimitOfTheIndex) {
  // Sparse files: one byte over the limit is refused before anything is
  // printed or created; the largest allowed size is built.
  ASSERT_EQ(::truncate(Path("big").c_str(), 0), -1);
  // truncate() does not create a file, as the failed call above shows, so an empty one is made
  // first and then extended.
  WriteFile(Path("big"), "");
  // Offsets are stored in 3 bytes, so 16777215, or 2^24 - 1, is the largest one; this file is one
  // byte longer.
  ASSERT_EQ(::truncate(Path("big").c_str(), 16777216), 0);
  auto r = RunProgram(kGlosix, {"big"}, dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.out,
      "GLOSIX: big is too large: 16777216 bytes, the index can address at "
      "most 16777215\n");
  EXPECT_EQ(ListDir(dir_), std::vector<std::string>{"big"});

  ASSERT_EQ(::truncate(Path("big").c_str(), 16777215), 0);
  r = RunProgram(kGlosix, {"big"}, dir_);
  EXPECT_EQ(r.status, 0);
  // The file reads as NUL bytes and holds no word, so the index is the bare table.
  EXPECT_EQ(ReadFile(Path("GLOSIX.DIC")).size(), 40000u);
}

}  // namespace

namespace {

class GlosixRealDictionaryTest : public ProgramTest {};

TEST_F(GlosixRealDictionaryTest, OnePassAndSpilledAgreeWithAScan) {
  const std::string& dict = RealDictionaryPrefix();
  if (dict.empty())
    GTEST_SKIP() << "no /usr/share/edict/edict: apt-get install edict";
  WriteFile(Path("EDICT"), dict);
  auto r = RunProgram(kGlosix, {"EDICT", "one.dic"}, dir_);
  ASSERT_EQ(r.status, 0);
  // 400000 bytes hold 133333 offsets, few enough for the real dictionary to overflow the store.
  r = RunProgram(Variant("GLOSIX", 400000), {"EDICT", "spilled.dic"}, dir_);
  ASSERT_EQ(r.status, 0);
  // Without this check a build that never spilled would pass, and the joining would go untested.
  ASSERT_NE(r.out.find("Now joining "), std::string::npos);

  const std::string want =
      english_model::IndexBytes(english_model::OnePassLists(dict));
  const std::string one = ReadFile(Path("one.dic"));
  // The strings are compared inside EXPECT_TRUE because EXPECT_EQ would print both whole indexes
  // on a mismatch.
  EXPECT_TRUE(one == want) << "one-pass index differs from the scan";
  // The spilled file may repeat an offset side by side, nothing else.
  const std::string spilled = ReadFile(Path("spilled.dic"));
  // Of the 10000 entries the last only marks the end of bucket 9998, so there are 9999 lists.
  english_model::Lists lists(9999);
  ASSERT_GE(spilled.size(), 40000u);
  for (std::size_t k = 0; k < 9999; ++k) {
    // The subtraction wraps modulo 2^32, which is needed for positions past 65535: 70000 is stored
    // as 4464, and 4464 - 0xFFFF0000 gives 70000 again.
    std::uint32_t begin = Entry32(spilled, k) - 0xFFFF0000u;
    std::uint32_t end = Entry32(spilled, k + 1) - 0xFFFF0000u;
    ASSERT_LE(begin, end);
    ASSERT_LE(end, spilled.size());
    // The bounds and the multiple of 3 are checked first, so the loop below decodes whole offsets
    // and stays inside the file.
    ASSERT_EQ((end - begin) % 3, 0u);
    for (std::uint32_t at = begin; at < end; at += 3) {
      lists[k].push_back(base::DecodeFixed24(
          reinterpret_cast<const std::uint8_t*>(spilled.data()) + at));
    }
  }
  EXPECT_TRUE(english_model::IndexBytes(
                  english_model::WithoutAdjacentRepeats(lists)) == want)
      << "spilled index differs from the scan by more than repeats";
}

}  // namespace
}  // namespace testing_util
