// KANTIX run as a user runs it, in a temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/build_check.h"
#include "tests/e2e/english_model.h"
#include "tests/e2e/japanese_model.h"
#include "tests/e2e/test_util.h"

namespace testing_util {
namespace {

const std::string kNotice =
    "KANTIX.DIC - Kanji/Kana index of EDICT - (c) KANTIX developers";
const std::string kBanner =
    "EDICT: Generating Index File KANTIX.DIC for EDICT ...\n";
// Added to each position in the table; taking it off again gives a position counted from the start
// of the file.
constexpr std::uint32_t kBias = 0xFFFF0000u;

// 日本 [にほん] /Japan/
const std::string kNihon =
    "\xc6\xfc\xcb\xdc [\xa4\xcb\xa4\xdb\xa4\xf3] /Japan/\n";

// Runs a build and compares its status, console output and index with the Japanese model. That
// model carries no exit status, so builds checked here must end with 0.
class KantixTest : public ProgramTest {
 protected:
  // Builds `dict` as EDICT with `program`, checked against the model for
  // `budget`; the number of run files written.
  int ExpectBuild(const std::string& program, std::size_t budget,
                  const std::string& dict, const std::string& what) {
    WriteFile(Path("EDICT"), dict);
    const japanese_model::Build want =
        japanese_model::Expect(dict, budget, "EDICT", "KANTIX.DIC");
    return ExpectBuildAsModelled(
        program, dir_, "KANTIX.DIC",
        {0, want.console, japanese_model::IndexBytes(want.index)}, what);
  }
};

TEST_F(KantixTest, EmptyDictionary) {
  WriteFile(Path("EDICT"), "");
  auto r = RunProgram(kKantix, {}, dir_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + "\nMAXLEN=    0\n");
  std::string want;
  // Each key has a Lead of 3 bytes even when no line belongs to it, so its entries step by 3 where
  // those of the English index would all be equal.
  for (std::uint32_t k = 0; k < 6400; ++k) want += Le32(kBias + 26000 + 3 * k);
  // The kana groups begin after the table and the Leads, at 26000 + 6400 * 3 = 45200, and all of
  // them are empty.
  for (int g = 0; g < 100; ++g) want += Le32(kBias + 45200);
  // With no line to point at, each Lead is the size of the dictionary, here 0.
  want += std::string(6400 * 3, '\0') + kNotice;
  EXPECT_EQ(want.size(), 45262u);
  EXPECT_TRUE(ReadFile(Path("KANTIX.DIC")) == want);
}

TEST_F(KantixTest, TwoLineExample) {
  WriteFile(Path("EDICT"), "a\n" + kNihon);
  // The only add is 本, whose 3 bytes just fit budget 3, so both programs must write the same file
  // without a spill.
  for (const std::string& program : {kKantix, Variant("KANTIX", 3)}) {
    auto r = RunProgram(program, {}, dir_);
    ASSERT_EQ(r.status, 0);
    std::string file = ReadFile(Path("KANTIX.DIC"));
    // 26000 for the table, 19200 for the Leads, 3 for one line offset, 6 for one kana record and
    // 62 for the notice.
    ASSERT_EQ(file.size(), 45271u) << program;
    std::uint32_t at = 26000;
    std::string body;
    for (std::uint32_t k = 0; k < 6400; ++k) {
      EXPECT_EQ(Entry32(file, k), kBias + at) << k;
      // 日 has key 2159 and its line starts at offset 2. Lower keys take over that Lead; higher
      // ones find no line and get the dictionary's size, 2 + 22 = 24.
      std::string record = Le24(k <= 2159 ? 2 : 24);
      // 本 has key 2597; as the second character of the headword it lists the line after its Lead.
      if (k == 2597) record += Le24(2);
      body += record;
      at += static_cast<std::uint32_t>(record.size());
    }
    EXPECT_EQ(at, 45203u);
    for (int g = 0; g < 100; ++g) {
      // The reading begins with に, second byte CB, so its group is CB - A1 = 42. Its one record of
      // 6 bytes moves the entries from 43 on to 45209.
      EXPECT_EQ(Entry32(file, 6400 + static_cast<std::size_t>(g)),
                kBias + (g <= 42 ? 45203 : 45209))
          << g;
    }
    // The record starts at the line's offset, 2, and ends 2 past the offset of the run's last
    // line. The run has one line, so the end is 4.
    EXPECT_TRUE(file.substr(26000) == body + Le24(2) + Le24(4) + kNotice)
        << program;
  }
  auto r = RunProgram(kKantix, {}, dir_);
  // The entry count is still 0 at the second line because a line that begins with ASCII raises
  // only the line count.
  EXPECT_EQ(r.out,
            kBanner +
                "entry=0 line=0 \rentry=0 line=1 \rJoining EdicKana.042\r"
                "\nMAXLEN=    3\n");
}

TEST_F(KantixTest, LastKanjiAndFirstLine) {
  // 熙 [き] at offset 0: its Lead is 0 (a line at offset 0 is kept), found
  // through entries 6397 and 6398.
  const std::string dict = "\xf4\xa6 [\xa4\xad] /bright/\n\xa4\xa2 /a/\n";
  for (const std::string& program : {kKantix, Variant("KANTIX", 3)}) {
    WriteFile(Path("EDICT"), dict);
    ASSERT_EQ(RunProgram(program, {}, dir_).status, 0);
    std::string file = ReadFile(Path("KANTIX.DIC"));
    std::uint32_t begin = Entry32(file, 6397) - kBias;
    std::uint32_t end = Entry32(file, 6398) - kBias;
    // The headword is a single kanji, so its key has a Lead and no line offsets after it.
    EXPECT_EQ(file.substr(begin, end - begin), Le24(0)) << program;
    // Key 6398 has no line and takes the end mark from entry 6399, the dictionary's size.
    EXPECT_EQ(file.substr(end, 3),
              Le24(static_cast<std::uint32_t>(dict.size())))
        << program;
    // Key 6396 has no line either and takes over the Lead 0 of key 6397.
    EXPECT_EQ(file.substr(Entry32(file, 6396) - kBias, 3), Le24(0)) << program;
  }
}

TEST_F(KantixTest, SmallDictionariesMatchTheModel) {
  const std::string hi = "\xc6\xfc", hon = "\xcb\xdc", you = "\xcd\xcb";
  struct Case {
    const char* name;
    std::string dict;
  };
  // In the first case 日 gets a Lead as first character and a line offset as third. A lone CB is
  // paired with 0 and still gives a key, 27 * 94 - 161 = 2377. F4 A8 is key 6399, the end mark,
  // and F5 A1 and FF FF lie beyond it, so none of them may be stored. A NUL ends the headword, so
  // the kanji after it is not listed.
  const Case cases[] = {
      {"a kanji headword that comes back later",
       hi + you + hi + " [\xa4\xcb\xa4\xc1] /Sunday/\n"},
      {"kana headword and reading of one group",
       "\xa4\xcb\xa4\xdb [\xa4\xcb\xa4\xdb] /x/\n"},
      {"kana headword without a reading", "\xa4\xa2\xa4\xa4 /love/\n"},
      {"headword of full-width letters, reading taken",
       "\xa3\xc3\xa3\xc4" + hon + " [\xa5\xb7] /CD/\n"},
      {"a headword of rows 6 to 15", "\xa6\xa1\xa6\xa2 [\xa4\xa2] /alpha/\n"},
      {"no blank after the headword", hi + hon + "[\xa4\xcb]"},
      {"lone lead byte at the end", hi + "\xcb"},
      {"codes past the table",
       hi + "\xf4\xa8\xf5\xa1\xff\xff [\xa4\xa2]\n\xf4\xa8 /x/\n"},
      {"a long line",
       hi + hon + " [\xa4\xcb] /" + std::string(1020, 'x') + hi + hon + "/\n"},
      {"a NUL in the headword",
       hi + std::string("\0", 1) + hon + " [\xa4\xcb]\n"},
      {"last line without a line feed", kNihon + hi + hon + " [\xa4\xcb]"},
      {"two lines of one Lead", kNihon + kNihon},
      {"ASCII and empty lines",
       "\n" + std::string("abc [\xa4\xa2]\n") + kNihon + "\n"},
      {"the sample dictionary", Sample()},
  };
  // Budget 0 leaves the store unlimited, so no run files are expected.
  for (const Case& c : cases) ExpectBuild(kKantix, 0, c.dict, c.name);
}

TEST_F(KantixTest, SpilledBuildsMatchTheModel) {
  const std::string hi = "\xc6\xfc", hon = "\xcb\xdc", you = "\xcd\xcb";
  // The same kanji twice after the first character: the repeated add still
  // takes a block of the list's size, and can spill.
  const std::string twice = hi + you + you + " [\xa4\xcb] /x/\n";
  struct Case {
    const char* name;
    std::string dict;
    int budget;
    int runs;  // the run files written; -1: two or more
  };
  // In the first case 本 fills the 3 bytes, the first 曜 spills it, the repeated 曜 spills again and
  // the end writes the rest: 3 files. With budget 6 the 3 bytes held and the 3 for the copy just
  // fit. With budget 3 they do not, which gives one spill and the final one.
  const Case cases[] = {
      {"a new add and then a repeated add spill", hi + hon + " /x/\n" + twice,
       3, 3},
      {"a repeated add that fits beside its copy", twice, 6, 0},
      {"a repeated add with no room for its copy", twice, 3, 2},
      {"sample, budget 12", Sample(), 12, -1},
      {"sample, budget 30", Sample(), 30, -1},
  };
  for (const Case& c : cases) {
    const int runs =
        ExpectBuild(Variant("KANTIX", c.budget),
                    static_cast<std::size_t>(c.budget), c.dict, c.name);
    // The exact count is known only for the small dictionaries; for the sample it is enough that
    // there are at least two files to join.
    if (c.runs >= 0) {
      EXPECT_EQ(runs, c.runs) << c.name;
    } else {
      EXPECT_GE(runs, 2) << c.name;
    }
  }
}

TEST_F(KantixTest, Failures) {
  // Lines of groups 10 (ka) and 1 (a): EdicKana.010 is written during the
  // scan, EdicKana.001 at the kana section.
  const std::string dict =
      "\xa4\xab /ka/\n\xa4\xa2 /a/\n\xc6\xfc\xcb\xdc /x/\n";
  auto put = [dict](const std::string& d) { WriteFile(d + "/EDICT", dict); };
  const std::string missing =
      "EDICT: Can't open file nothere for reading\n"
      "       You need to get a copy of EDICT (By Tobrin & others) from:\n\n"
      "       ftp.example.org : pub/nihongo/edict \n\n"
      "       Otherwise MOJIKA is not able to provide Kanji/Kana->English "
      "Lookup\n";
  // The names left behind show how far each build came. A missing KANTIX.DIC means the build
  // stopped before the index was opened, and EdicKana.010 beside it means the scan had already met
  // a second kana group. With budget 2 the one add, 本, needs 3 bytes, so it spills and then still
  // finds no room.
  ExpectFailures({
      {"dictionary missing",
       kKantix,
       {"nothere"},
       [](const std::string&) {},
       missing,
       {}},
      {"group file in the way during the scan",
       kKantix,
       {},
       [&](const std::string& d) {
         // Group 10 is written as soon as the あ line ends its run, so the build fails here before
         // any other output file exists.
         put(d);
         ::mkdir((d + "/EdicKana.010").c_str(), 0755);
       },
       "Can not open file: EdicKana.010\n",
       {"EDICT", "EdicKana.010"}},
      {"group file in the way at the kana section",
       kKantix,
       {},
       [&](const std::string& d) {
         // The run of group 1 is still open when the scan ends, so its file is first needed at the
         // kana section, when KANTIX.DIC has already been created.
         put(d);
         ::mkdir((d + "/EdicKana.001").c_str(), 0755);
       },
       "Can not open file: EdicKana.001\n",
       {"EDICT", "EdicKana.001", "EdicKana.010", "KANTIX.DIC"}},
      {"index on a full disk",
       kKantix,
       {"EDICT", "/dev/full"},
       put,
       "Writting Error or Disk Full!\n",
       {"EDICT", "EdicKana.010"}},
      {"index is a directory",
       kKantix,
       {},
       [&](const std::string& d) {
         // The kana file is expected beside the directory, so the index is opened only after the
         // scan.
         put(d);
         ::mkdir((d + "/KANTIX.DIC").c_str(), 0755);
       },
       "EDICT: Can't open file KANTIX.DIC for writting\n",
       {"EDICT", "EdicKana.010", "KANTIX.DIC"}},
      {"run file cannot be created",
       Variant("KANTIX", 2),
       {},
       [&](const std::string& d) {
         put(d);
         ::mkdir((d + "/EDICT.000").c_str(), 0755);
       },
       "Can't open file for writting: EDICT.000\n",
       {"EDICT", "EDICT.000", "EdicKana.010"}},
      {"no room for a single entry",
       Variant("KANTIX", 2),
       {},
       put,
       "Out of memory!\n",
       {"EDICT", "EDICT.000", "EdicKana.010"}},
  });
}

TEST_F(KantixTest, SizeLimitOfTheIndex) {
  // truncate() needs an existing file; it then extends it without writing any data.
  WriteFile(Path("big"), "");
  // 16777216 is 2^24, one more than the largest offset that 3 bytes can hold.
  ASSERT_EQ(::truncate(Path("big").c_str(), 16777216), 0);
  auto r = RunProgram(kKantix, {"big"}, dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "EDICT: big is too large: 16777216 bytes, the index can address at "
            "most 16777215\n");
  // The size is checked before any output file is created.
  EXPECT_EQ(ListDir(dir_), std::vector<std::string>{"big"});
}

// The real dictionary, checked against what the layout promises a reader.
class KantixRealDictionaryTest : public ProgramTest {};

TEST_F(KantixRealDictionaryTest, OnePassAndSpilledAgreeWithTheModel) {
  const std::string& dict = RealDictionaryPrefix();
  if (dict.empty())
    GTEST_SKIP() << "no /usr/share/edict/edict: apt-get install edict";
  WriteFile(Path("EDICT"), dict);
  ASSERT_EQ(RunProgram(kKantix, {"EDICT", "one.dic"}, dir_).status, 0);
  auto r =
      RunProgram(Variant("KANTIX", 400000), {"EDICT", "spilled.dic"}, dir_);
  ASSERT_EQ(r.status, 0);
  // Makes sure that this budget did overflow the store; otherwise the comparisons below would not
  // test joining.
  ASSERT_NE(r.out.find("Now joining "), std::string::npos);
  japanese_model::Build want =
      japanese_model::Expect(dict, 0, "EDICT", "one.dic");
  const std::string bytes = japanese_model::IndexBytes(want.index);
  EXPECT_TRUE(ReadFile(Path("one.dic")) == bytes);
  // The spilled index is compared byte for byte with a model given the same budget, so offsets
  // repeated across a spill must stand in the same places too.
  japanese_model::Build spilled =
      japanese_model::Expect(dict, 400000, "EDICT", "spilled.dic");
  EXPECT_TRUE(ReadFile(Path("spilled.dic")) ==
              japanese_model::IndexBytes(spilled.index));
  EXPECT_EQ(r.out, spilled.console);

  // Every Lead is the first line whose headword begins with its kanji, or
  // the next key's Lead; every kana range starts and ends on a line of its
  // group and holds no line of another group's key.
  std::vector<english_model::Piece> pieces = english_model::Pieces(dict);
  // 0xFFFFFFFF marks a key without a line. It cannot be a real offset, as the index addresses at
  // most 16777215, while 0 could be.
  std::vector<std::uint32_t> first(6400, 0xFFFFFFFF);
  for (const auto& p : pieces) {
    if (p.bytes.size() < 2) continue;
    int k = japanese_model::Key(static_cast<unsigned char>(p.bytes[0]),
                                static_cast<unsigned char>(p.bytes[1]));
    // Only the first piece for a key is kept, and key 6399 is left out because it is the end mark.
    if (k >= 0 && k < 6399 &&
        first[static_cast<std::size_t>(k)] == 0xFFFFFFFF) {
      first[static_cast<std::size_t>(k)] = p.offset;
    }
  }
  // Holds the Lead expected for the key above, so it begins with the end mark, the size of the
  // dictionary.
  std::uint32_t above = static_cast<std::uint32_t>(dict.size());
  // Going downwards, a key without a line takes the value of the key just handled. This finds the
  // Leads a second time from the pieces, apart from the scan in Expect.
  for (int k = 6398; k >= 0; --k) {
    std::uint32_t expect = first[static_cast<std::size_t>(k)] != 0xFFFFFFFF
                               ? first[static_cast<std::size_t>(k)]
                               : above;
    ASSERT_EQ(want.index.leads[static_cast<std::size_t>(k)], expect) << k;
    above = expect;
  }
  std::set<std::uint32_t> starts;
  for (const auto& p : pieces) starts.insert(p.offset);
  for (int g = 0; g < 100; ++g) {
    for (const auto& rec : want.index.kana[static_cast<std::size_t>(g)]) {
      ASSERT_TRUE(starts.count(rec.start)) << g;
      // The end of a record is 2 past the offset of its last line, so taking 2 off must give the
      // start of a piece.
      ASSERT_TRUE(starts.count(rec.end - 2)) << g;
      ASSERT_LT(rec.start, rec.end);
    }
  }
}

}  // namespace
}  // namespace testing_util
