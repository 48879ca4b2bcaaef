#include "text/entry.h"

#include <gtest/gtest.h>

namespace {

TEST(EntryTest, HeadwordReadingAndGlosses) {
  struct Case {
    const char* line;
    lookix::Entry want;
  };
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

}  // namespace
