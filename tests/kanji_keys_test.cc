/*
 * Pins down the numbering of kanji and the functions built on it, odd input included. KanjiIndex
 * turns two EUC-JP bytes into a key, WalkHeadwordKanji reports the keys of a headword's later
 * characters, FindReading locates the bracketed reading, and KanjiLeadTable keeps the first offset
 * noted for a key. The walk does not check the range of its keys, so whoever receives them must
 * cope with negative ones and ones past the table, as Record does.
 */
#include "format/kanji_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace format {
namespace {

TEST(KanjiIndexTest, TableOfCharacters) {
  struct Case {
    const char* name;
    unsigned char b1, b2;
    int key;
  };
  // The key is (b1 - 0xB0) * 94 + (b2 - 0xA1): for 0xB8 0xEC, 8 * 94 + 75 = 827. The second byte
  // is not checked, so 0xB0 and a blank give 32 - 161 = -129. The -1 of the hiragana is a fixed
  // answer, while 0xB1 0x42 arrives at it by arithmetic, 94 - 95.
  const Case cases[] = {
      {"first kanji", 0xB0, 0xA1, 0},
      {"last cell of row 16", 0xB0, 0xFE, 93},
      {"first cell of row 17", 0xB1, 0xA1, 94},
      {"go (word)", 0xB8, 0xEC, 827},
      {"hi (sun)", 0xC6, 0xFC, 2159},
      {"hon (book)", 0xCB, 0xDC, 2597},
      {"last of level 1", 0xCF, 0xD3, 2964},
      {"first of level 2", 0xD0, 0xA1, 3008},
      {"last kanji", 0xF4, 0xA6, 6397},
      {"unassigned 0xF4A7", 0xF4, 0xA7, 6398},
      {"end slot code", 0xF4, 0xA8, 6399},
      {"hiragana", 0xA4, 0xA2, -1},
      {"kanji byte and a blank", 0xB0, 0x20, -129},
      {"kanji byte and the line end", 0xB0, 0x00, -161},
      {"row 17 with a low second byte", 0xB1, 0x42, -1},
      {"0xFF 0xFF", 0xFF, 0xFF, 7520},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KanjiIndex(c.b1, c.b2), c.key) << c.name;
  EXPECT_TRUE(IsListedKanji(0));
  EXPECT_TRUE(IsListedKanji(6398));
  EXPECT_FALSE(IsListedKanji(6399));
  EXPECT_FALSE(IsListedKanji(-1));
}

TEST(FindReadingTest, TableOfLines) {
  struct Case {
    const char* name;
    std::string line;
    std::size_t reading;
  };
  // The result is the index of the byte after the bracket, and only blanks may stand between
  // headword and bracket. It can equal the size of the line: four bytes ending in the bracket give
  // 4, with nothing left to read there.
  const Case cases[] = {
      {"one blank", "\xc6\xfc [\xa4\xcb] /x/\n", 4},
      {"several blanks", "\xc6\xfc   [\xa4\xcb] /x/\n", 6},
      {"no reading", "\xc6\xfc /x/\n", kNoReading},
      {"tab before the bracket", "\xc6\xfc \t[\xa4\xcb]\n", kNoReading},
      {"full-width space", "\xc6\xfc\xa1\xa1[\xa4\xcb]\n", kNoReading},
      {"no blank at all", "\xc6\xfc[\xa4\xcb]", kNoReading},
      {"blank is the last byte", "\xc6\xfc ", kNoReading},
      {"bracket is the last byte", "\xc6\xfc [", 4},
      {"ASCII inside the headword",
       "\xc6\xfc"
       "a [\xa4\xcb]\n",
       5},
      {"NUL in the headword", std::string("\xc6\0\xfc [\xa4\xcb]\n", 9), 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindReading(c.line), c.reading) << c.name;
}

TEST(WalkHeadwordKanjiTest, TableOfLines) {
  struct Case {
    const char* name;
    std::string line;
    std::vector<int> keys;
  };
  // The first character is skipped by place, not by value, so the same kanji further on is
  // reported. Bytes are taken in pairs: after 0xB0 a blank is a second byte and does not end the
  // walk, and a lead byte at the very end is paired with 0.
  const Case cases[] = {
      {"nihongo", "\xc6\xfc\xcb\xdc\xb8\xec /Japanese/\n", {2597, 827}},
      {"first kanji again later",
       "\xc6\xfc\xcd\xcb\xc6\xfc /Sunday/\n",
       {2768, 2159}},
      {"single kanji", "\xc6\xfc /sun/\n", {}},
      {"kana stepped over", "\xa4\xaa\xc3\xe3 [\xa4\xaa]\n", {1852}},
      {"ASCII ends the walk",
       "\xc6\xfc"
       "a\xcb\xdc /x/\n",
       {}},
      {"stops at the blank, not the reading", "\xc6\xfc [\xcb\xdc]\n", {}},
      {"lone lead byte at the end: its second byte is the line end",
       "\xc6\xfc\xc6",
       {KanjiIndex(0xC6, 0)}},
      {"lead byte before the line feed",
       "\xc6\xfc\xc6\n",
       {KanjiIndex(0xC6, '\n')}},
      {"0xB0 and a blank", "\xc6\xfc\xb0 [x]\n", {-129}},
      {"0xF4A8 and bytes 0xF5 and up give keys past the table",
       "\xc6\xfc\xf4\xa8\xf5\xa1\xff\xff /x/\n",
       {6399, 6486, 7520}},
      {"NUL in the headword ends the walk",
       std::string("\xc6\xfc\0\xcb\xdc", 5),
       {}},
      {"piece of one byte", "\xc6", {}},
  };
  for (const Case& c : cases) {
    std::vector<int> got;
    WalkHeadwordKanji(c.line, [&](int k) { got.push_back(k); });
    EXPECT_EQ(got, c.keys) << c.name;
  }
}

// Complete gives a key without an offset that of the next higher key that has one, or its argument
// if there is none. Here 11 to 2158 get 0, 0 to 9 get 70, and 2160 and up get 999.
TEST(KanjiLeadTableTest, FirstLineWinsAndGapsFillFromAbove) {
  KanjiLeadTable leads;
  leads.Record(2159, 0);  // a line at offset 0 is a Lead too
  leads.Record(2159, 50);
  leads.Record(10, 70);
  leads.Record(6399, 5);  // no Lead for the end slot
  leads.Record(7000, 5);  // nor past the table
  leads.Record(-3, 5);
  leads.Complete(999);
  EXPECT_EQ(leads.lead(2159), 0u);
  EXPECT_EQ(leads.lead(2158), 0u);
  EXPECT_EQ(leads.lead(11), 0u);
  EXPECT_EQ(leads.lead(10), 70u);
  EXPECT_EQ(leads.lead(0), 70u);
  EXPECT_EQ(leads.lead(2160), 999u);
  EXPECT_EQ(leads.lead(6398), 999u);
  EXPECT_EQ(leads.lead(6399), 999u);

  KanjiLeadTable empty;
  empty.Complete(0);
  for (int k = 0; k < kKanjiRecords; ++k) ASSERT_EQ(empty.lead(k), 0u) << k;
}

}  // namespace
}  // namespace format
