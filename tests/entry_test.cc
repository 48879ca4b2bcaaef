/*
 * Checks how one dictionary line is taken apart into a lookix::Entry and how that entry is written
 * out for a reader. The tests are mostly tables: a line goes through ParseUtf8Line, or ParseLine
 * when it is in EUC-JP, into a new Entry, whose parts or printed text are compared with the row.
 * The first tests look at headword, reading, fields and the common mark, the later ones at senses
 * and at the text EntryText makes of them.
 */
#include "text/entry.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/entry.h"
#include "text/encoding.h"

namespace {

// "(P)" alone in a field sets `common` and is left out of the fields; blanks round a field are
// dropped, so " Nippon " gives "Nippon". A reading left open runs to the end of the line, and an
// empty line gives an entry with every part empty.
TEST(EntryTest, HeadwordReadingAndGlosses) {
  struct Case {
    const char* line;
    const char* headword;
    const char* reading;
    std::vector<std::string> fields;
    bool common;
  };
  const Case cases[] = {
      {"水 [みず] /(n) water/\n", "水", "みず", {"(n) water"}, false},
      {"ねこ /(n) cat/(P)/\r\n", "ねこ", "", {"(n) cat"}, true},
      {"日本 [にほん] /(n) Japan/ Nippon /\n",
       "日本",
       "にほん",
       {"(n) Japan", "Nippon"},
       false},
      {"語 [ご", "語", "ご", {}, false},
      {"x", "x", "", {}, false},
      {"", "", "", {}, false},
      {"a /<img src=x>/", "a", "", {"<img src=x>"}, false},
  };
  for (const Case& c : cases) {
    // A new entry for each row, so that nothing from the row before can pass for this one's
    // result.
    lookix::Entry e;
    lookix::ParseUtf8Line(c.line, &e);
    EXPECT_EQ(e.headword, c.headword) << c.line;
    EXPECT_EQ(e.reading, c.reading) << c.line;
    EXPECT_EQ(e.fields, c.fields) << c.line;
    EXPECT_EQ(e.common, c.common) << c.line;
  }
}

// The same line in EUC-JP, as the dictionary holds it, gives the same
// entry.
TEST(EntryTest, ReadFromEucJp) {
  std::string euc, bad;
  ASSERT_TRUE(lookix::Utf8ToEucJp("猫 [ねこ] /(n) cat/(P)/\n", &euc, &bad));
  lookix::Entry from_euc, from_utf8;
  // ParseLine takes EUC-JP but fills the entry with UTF-8, which is why the literals below compare
  // equal.
  lookix::ParseLine(euc, &from_euc);
  lookix::ParseUtf8Line("猫 [ねこ] /(n) cat/(P)/", &from_utf8);
  EXPECT_EQ(from_euc.headword, "猫");
  EXPECT_EQ(from_euc.reading, "ねこ");
  EXPECT_TRUE(from_euc.common);
  EXPECT_EQ(from_euc.senses, from_utf8.senses);
}

using lookix::Label;
using lookix::Sense;

// The code as the line has it, then its words; the rows below share these as expected values.
const Label kNoun{"n", "noun"};
const Label kKana{"uk", "usually written in kana"};
const Label kSurname{"s", "surname"};
const Label kPlace{"p", "place name"};
const Label kVulgar{"vulg", "vulgar"};

// The awkward lines (tests/awkward_lines.h), taken apart into senses:
// labels between glosses, a name's codes at its end, a gloss's own words
// in parentheses, four-digit sense numbers, "(P)" inside a gloss.
TEST(EntryTest, SensesOfAwkwardLines) {
  // A Sense is written as its labels, then its glosses, each with labels of its own before its
  // text.
  struct Case {
    const char* line;
    std::vector<Sense> senses;
  };
  // In the first row "(uk)" belongs to "nought" alone, while "(not)" is no code and stays in the
  // text. In the row of 千, "(1000)" opens a second sense, which has no labels, but "(10000)" has
  // five digits and remains part of its gloss.
  const Case cases[] = {
      {"零 [ゼロ] /(n) (1) zero/(uk) nought/(n) (2) (not) any/",
       {{{kNoun}, {{{}, "zero"}, {{kKana}, "nought"}}},
        {{kNoun}, {{{}, "(not) any"}}}}},
      {"田中 [たなか] /Tanaka (s,p)/",
       {{{}, {{{kSurname, kPlace}, "Tanaka"}}}}},
      {"家 [うち] /(n) (one's) house/home (one's own)/",
       {{{kNoun}, {{{}, "(one's) house"}, {{}, "home (one's own)"}}}}},
      {"千 [せん] /(n) (1) a/(1000) b/(10000) c/",
       {{{kNoun}, {{{}, "a"}}}, {{}, {{{}, "b"}, {{}, "(10000) c"}}}}},
      {"印 [しるし] /(n) mark (P) inside/(vulg) (n) x/(P)/",
       {{{kNoun}, {{{}, "mark (P) inside"}, {{kVulgar, kNoun}, "x"}}}}},
  };
  for (const Case& c : cases) {
    lookix::Entry e;
    lookix::ParseUtf8Line(c.line, &e);
    EXPECT_EQ(e.senses, c.senses) << c.line;
  }
}

// An entry as a learner reads it on a terminal: senses numbered when there
// are several, codes in words where they change, a name's codes too.
TEST(EntryTest, AsALearnerReadsIt) {
  struct Case {
    const char* line;
    const char* text;
  };
  // Labels are printed only where they differ from the sense before: 行く shows none at 2, which
  // repeats (v5k-s,vi), and a new one at 3. The unknown code (zz) stays as written, and a line
  // without glosses prints its headword alone.
  const Case cases[] = {
      {"水 [みず] /(n) water/(P)/\n", "水 [みず]  common\n  [noun] water\n"},
      {"行く [いく] /(v5k-s,vi) (1) to go/to move/(v5k-s,vi) (2) to proceed/"
       "(aux-v) (3) to continue/",
       "行く [いく]\n"
       "  1. [Godan verb of the iku/yuku class, intransitive] to go; to move\n"
       "  2. to proceed\n"
       "  3. [auxiliary verb] to continue\n"},
      {"零 [ゼロ] /(n) (1) zero/(uk) nought/(n) (2) (not) any/",
       "零 [ゼロ]\n"
       "  1. [noun] zero; [usually written in kana] nought\n"
       "  2. (not) any\n"},
      {"田中 [たなか] /Tanaka (s,p)/",
       "田中 [たなか]\n  [surname, place name] Tanaka\n"},
      {"ｘ /(zz) odd/", "ｘ\n  (zz) odd\n"},
      {"x", "x\n"},
  };
  const auto text = [](const char* line, const lookix::EntryStyle& style) {
    lookix::Entry e;
    lookix::ParseUtf8Line(line, &e);
    return lookix::EntryText(e, style);
  };
  for (const Case& c : cases) EXPECT_EQ(text(c.line, {}), c.text) << c.line;
  // With colour on, the headword is bold, the common mark green and the labels dim, each followed
  // by a reset so that the style does not run on.
  lookix::EntryStyle colour;
  colour.colour = true;
  EXPECT_EQ(text("水 [みず] /(n) water/(P)/", colour),
            "\x1b[1m水\x1b[0m [みず]  \x1b[32mcommon\x1b[0m\n"
            "  \x1b[2m[noun]\x1b[0m water\n");
  using Codes = std::vector<std::pair<std::string_view, std::string_view>>;
  // The codes come sorted and without repeats: vi stands in two labels but is listed once, and uk
  // comes first though the line has it last.
  EXPECT_EQ(
      lookix::LabelCodesOf("行く [いく] /(v5k-s,vi) (1) to go/(uk,vi) x/"),
      (Codes{{"uk", "usually written in kana"},
             {"v5k-s", "Godan verb of the iku/yuku class"},
             {"vi", "intransitive"}}));
}

}  // namespace
