/*
 * Checks how one dictionary line in UTF-8 becomes the fields of an `Entry`, the text shown on a
 * terminal, and the list of codes with their words. Each function takes the raw line by itself, so
 * the cases need no set-up and no order.
 */
#include "text/entry.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

namespace {

TEST(EntryTest, HeadwordReadingAndGlosses) {
  struct Case {
    const char* line;
    lookix::Entry want;
  };
  // The `(P)` field sets `common` and is left out of the glosses, while other labels stay in the
  // gloss text here. Blanks around a gloss go, markup characters stay as they are.
  const Case cases[] = {
      {"水 [みず] /(n) water/\n", {"水", "みず", {"(n) water"}, false}},
      {"ねこ /(n) cat/(P)/\r\n", {"ねこ", "", {"(n) cat"}, true}},
      {"日本 [にほん] /(n) Japan/ Nippon /\n",
       {"日本", "にほん", {"(n) Japan", "Nippon"}, false}},
      {"語 [ご", {"語", "ご", {}, false}},
      {"x", {"x", "", {}, false}},
      {"", {"", "", {}, false}},
      {"a /<img src=x>/", {"a", "", {"<img src=x>"}, false}},
  };
  for (const Case& c : cases) {
    lookix::Entry e;
    lookix::ParseEntry(c.line, &e);
    EXPECT_EQ(e.headword, c.want.headword) << c.line;
    EXPECT_EQ(e.reading, c.want.reading) << c.line;
    EXPECT_EQ(e.glosses, c.want.glosses) << c.line;
    EXPECT_EQ(e.common, c.want.common) << c.line;
  }
}

// An entry as a learner reads it on a terminal: senses numbered when there
// are several, codes in words where they change, a name's codes too.
TEST(EntryTest, AsALearnerReadsIt) {
  struct Case {
    const char* line;
    const char* text;
  };
  // Codes are shown where they differ from those already in force: sense 2 of 行く repeats
  // `v5k-s,vi` and gets no bracket, sense 3 changes to `aux-v` and does. In 零 the `uk` of one
  // gloss does not carry over, so sense 2 needs no second [noun]. An unknown code such as `zz`
  // stays in the text.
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
  for (const Case& c : cases)
    EXPECT_EQ(lookix::EntryText(c.line, {}), c.text) << c.line;
  // The default style, `{}` above, writes no escape sequences. With `colour` set, each coloured
  // stretch closes with its own reset, so the reading and the gloss stay plain.
  lookix::EntryStyle colour;
  colour.colour = true;
  EXPECT_EQ(lookix::EntryText("水 [みず] /(n) water/(P)/", colour),
            "\x1b[1m水\x1b[0m [みず]  \x1b[32mcommon\x1b[0m\n"
            "  \x1b[2m[noun]\x1b[0m water\n");
  using Codes = std::vector<std::pair<std::string_view, std::string_view>>;
  // A code is listed once however many labels hold it, as `vi` here, and the list is not in the
  // line's order: `uk` comes last in the line but first in the list.
  EXPECT_EQ(
      lookix::LabelCodesOf("行く [いく] /(v5k-s,vi) (1) to go/(uk,vi) x/"),
      (Codes{{"uk", "usually written in kana"},
             {"v5k-s", "Godan verb of the iku/yuku class"},
             {"vi", "intransitive"}}));
}

}  // namespace
