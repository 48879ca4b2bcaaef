#include "kanjidic/kanjidic.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/scratch_dir.h"
#include "tests/test_files.h"

namespace lookix {
namespace {

using testing_util::Euc;

// KANJIDIC's lines as the file has them (its 本 whole), and some it could.
const std::string kHon =
    "本 4B5C U672c B2 C75 G1 S5 XJ05471 F10 J4 N96 V2536 H3502 DP4314 "
    "DK2183 MN14421 MP6.0026 E70 IN25 I0a5.25 Q5023.0 DR1855 Yben3 Wbon "
    "ホン もと T1 まと ごう {book} {present} {main} {origin} {true} {real} "
    "{counter for long cylindrical things} ";
// No grade, no frequency, no JLPT; two stroke counts, the later a
// miscount; kun readings with okurigana and affixes; radical names.
const std::string kAo =
    "唖 3022 U5516 B30 S10 S11 ア アク おし -お.し あ.く T2 くち {mute} "
    "{dumb}";

TEST(KanjidicTest, LinesReadToTheirFields) {
  struct Case {
    std::string line;
    bool ok;
    KanjiDetails want;
  };
  const Case cases[] = {
      {kHon + "\n",
       true,
       {"本",
        5,
        1,
        10,
        4,
        2,
        {"ホン"},
        {"もと"},
        {"まと", "ごう"},
        {"book", "present", "main", "origin", "true", "real",
         "counter for long cylindrical things"}}},
      {kAo + "\r\n",
       true,
       {"唖",
        10,
        0,
        0,
        0,
        30,
        {"ア", "アク"},
        {"おし", "-お.し", "あ.く"},
        {},
        {"mute", "dumb"}}},
      // A field of no number is left out; a meaning may hold a slash.
      {"亜 3021 Gx S7 {Asia/rank}",
       true,
       {"亜", 7, 0, 0, 0, 0, {}, {}, {}, {"Asia/rank"}}},
      {"亜 3021", true, {"亜", 0, 0, 0, 0, 0, {}, {}, {}, {}}},
      // Lines that are no kanji's.
      {"# KANJIDIC JIS X 0208 Kanji Information File", false, {}},
      {"", false, {}},
      {"亜3021 S7", false, {}},
      {"亜 30 S7", false, {}},
      {"亜 3021x S7", false, {}},
      {"ア 2522 S2 {katakana}", false, {}},
      {"亜 3021 S7 {Asia", false, {}},
      {std::string("\xb0\xa1 3021 S7 \0\xff {x}", 17),
       true,
       {"亜", 7, 0, 0, 0, 0, {}, {}, {}, {"x"}}},
  };
  for (const Case& c : cases) {
    KanjiDetails got;
    const std::string line =
        c.line.find('\0') == std::string::npos ? Euc(c.line) : c.line;
    EXPECT_EQ(ParseKanjiLine(line, &got), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(got, c.want) << c.line;
    }
  }
}

class KanjidicFileTest : public InScratchDirTest {};

TEST_F(KanjidicFileTest, FindsEachKanjiOfTheFile) {
  testing_util::WriteFile(
      "KANJIDIC", Euc("# a comment\n" + kAo + "\nbroken\n" + kHon + "\n"));
  Kanjidic kanjidic;
  ASSERT_TRUE(kanjidic.Open("KANJIDIC").ok());
  KanjiDetails details;
  ASSERT_TRUE(kanjidic.Find(Euc("本"), &details));
  EXPECT_EQ(details.literal, "本");
  EXPECT_EQ(details.meanings.size(), 7u);
  ASSERT_TRUE(kanjidic.Find(Euc("唖"), &details));
  EXPECT_EQ(details.strokes, 10);
  EXPECT_FALSE(kanjidic.Find(Euc("水"), &details));
  EXPECT_FALSE(kanjidic.Find("", &details));
  EXPECT_FALSE(kanjidic.Find("\xcb", &details));
  EXPECT_TRUE(kanjidic.AfterRead().ok());
  // Written again: the file opened is no longer the one on disk.
  testing_util::WriteFile("KANJIDIC", Euc(kHon + "\n" + kAo + "\n"));
  EXPECT_EQ(kanjidic.AfterRead().message(),
            "KANJIDIC: the file changed while it was read");
  Kanjidic missing;
  EXPECT_EQ(missing.Open("nothere").message(),
            "nothere: No such file or directory");
}

TEST_F(KanjidicFileTest, WhichFile) {
  EXPECT_EQ(ChooseKanjidic(std::string("mine")), "mine");
  EXPECT_EQ(ChooseKanjidic(std::nullopt), kSystemKanjidic);
  testing_util::WriteFile("KANJIDIC", "");
  EXPECT_EQ(ChooseKanjidic(std::nullopt), "KANJIDIC");
}

// KANJIDIC's numbers in words, the same for the command line, DICT and
// the page; none for a number the line lacks or KANJIDIC does not use.
TEST(KanjidicTest, NumbersInWords) {
  const struct {
    std::string got, want;
  } cases[] = {
      {GradeWords(1), "j\u014dy\u014d, taught in grade 1"},
      {GradeWords(6), "j\u014dy\u014d, taught in grade 6"},
      {GradeWords(8), "j\u014dy\u014d, taught in secondary school"},
      {GradeWords(9), "jinmeiy\u014d, for names"},
      {GradeWords(7), ""},
      {GradeWords(0), ""},
      {JlptWords(4), "old level 4 of 4, the easiest"},
      {JlptWords(2), "old level 2 of 4"},
      {JlptWords(1), "old level 1 of 4, the hardest"},
      {JlptWords(5), ""},
      {FrequencyWords(1), "the 1st most used in newspapers"},
      {FrequencyWords(2), "the 2nd most used in newspapers"},
      {FrequencyWords(3), "the 3rd most used in newspapers"},
      {FrequencyWords(11), "the 11th most used in newspapers"},
      {FrequencyWords(12), "the 12th most used in newspapers"},
      {FrequencyWords(13), "the 13th most used in newspapers"},
      {FrequencyWords(21), "the 21st most used in newspapers"},
      {FrequencyWords(112), "the 112th most used in newspapers"},
      {FrequencyWords(0), ""},
      {RadicalWords(1), "\u2f00 (1)"},
      {RadicalWords(94), "\u2f5d (94)"},
      {RadicalWords(214), "\u2fd5 (214)"},
      {RadicalWords(0), ""},
      {RadicalWords(215), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
}  // namespace lookix
