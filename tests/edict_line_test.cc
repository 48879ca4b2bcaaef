#include "format/edict_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/edict_codes.h"

namespace {

// A gloss as the reader hands it out, for comparison.
struct Seen {
  std::string labels, text, sense_labels;
  int sense, in_sense;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> Glosses(std::string_view line, format::Glosses* all) {
  std::vector<Seen> seen;
  *all = format::ForEachGloss(line, [&](const format::Gloss& g) {
    seen.push_back({std::string(g.labels), std::string(g.text),
                    std::string(g.sense_labels), g.sense, g.in_sense});
  });
  return seen;
}

TEST(EdictLineTest, HeadwordAndReading) {
  struct Case {
    const char* line;
    const char* headword;
    const char* reading;
  };
  const Case cases[] = {
      {"水 [みず] /(n) water/\n", "水", "みず"},
      {"水  [みず] /water/", "水", "みず"},  // blanks before the reading
      {"水 /water/ [x]\n", "水", ""},        // a bracket in the glosses
      {"語 [ご\n", "語", "ご"},              // a reading left open
      {"x\n", "x", ""},
      {"", "", ""},
      {"水 [みず\r\n", "水", "みず\r"},  // the reading runs to the line feed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format::Headword(c.line), c.headword) << c.line;
    EXPECT_EQ(format::Reading(c.line), c.reading) << c.line;
  }
}

TEST(EdictLineTest, SensesLabelsAndGlosses) {
  format::Glosses all;
  EXPECT_EQ(Glosses("水 [みず] /(n) water/(P)/\n", &all),
            (std::vector<Seen>{{"(n) ", "water", "(n) ", 1, 0}}));
  EXPECT_TRUE(all.common);
  EXPECT_EQ(all.senses, 1);

  // A sense number opens a sense, whose first gloss's labels are its own.
  EXPECT_EQ(
      Glosses("零 [ゼロ] /(n) (1) zero/nought/(n) (2) (uk) nothing/zilch/\r\n",
              &all),
      (std::vector<Seen>{{"(n) (1) ", "zero", "(n) (1) ", 1, 0},
                         {"", "nought", "(n) (1) ", 1, 1},
                         {"(n) (2) (uk) ", "nothing", "(n) (2) (uk) ", 2, 0},
                         {"", "zilch", "(n) (2) (uk) ", 2, 1}}));
  EXPECT_FALSE(all.common);
  EXPECT_EQ(all.senses, 2);
  EXPECT_EQ(all.glosses, 4);

  // Only EDICT's codes are labels; words in parentheses are the gloss's.
  EXPECT_EQ(
      Glosses("大して [たいして] /(adv) (uk) (not) very/(animal) feed/"
              "(n,vs,P) x/(See 本) y/",
              &all),
      (std::vector<Seen>{{"(adv) (uk) ", "(not) very", "(adv) (uk) ", 1, 0},
                         {"", "(animal) feed", "(adv) (uk) ", 1, 1},
                         {"", "(n,vs,P) x", "(adv) (uk) ", 1, 2},
                         {"", "(See 本) y", "(adv) (uk) ", 1, 3}}));

  // Empty fields are no glosses; the glosses begin after the headword.
  EXPECT_EQ(Glosses("a/b /one// two /", &all),
            (std::vector<Seen>{{"", "one", "", 1, 0}, {"", "two", "", 1, 1}}));
  EXPECT_EQ(Glosses("x [y]", &all), std::vector<Seen>{});
  EXPECT_EQ(all.senses, 0);

  std::vector<std::string> labels, codes;
  format::ForEachLabel("(n,vs) (See 本) ", [&](std::string_view l) {
    labels.emplace_back(l);
    format::ForEachCode(l, [&](std::string_view c) { codes.emplace_back(c); });
  });
  EXPECT_EQ(labels, (std::vector<std::string>{"n,vs", "See 本"}));
  EXPECT_EQ(codes, (std::vector<std::string>{"n", "vs", "See 本"}));
}

TEST(EdictCodesTest, LabelsAndTheirWords) {
  struct Case {
    const char* inside;
    bool label;
    const char* words;
  };
  const Case cases[] = {
      {"n", true, "noun"},
      {"v5k-s,vi", true, "Godan verb of the iku/yuku class, intransitive"},
      {"n,adj-no,adj-na", true,
       "noun, noun taking the genitive の, na-adjective"},
      {"uk", true, "usually written in kana"},
      {"s", true, "surname"},
      {"12", true, "12"},
      {"not", false, "not"},
      {"n,cat", false, "noun, cat"},
      {"n,", true, "noun"},  // a stray comma aside
      {"", false, ""},
      {"N", false, "N"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format::IsLabel(c.inside), c.label) << c.inside;
    EXPECT_EQ(format::LabelWords(c.inside), c.words) << c.inside;
  }
  ASSERT_NE(format::FindCode("vt"), nullptr);
  EXPECT_EQ(format::FindCode("vt")->kind, format::CodeKind::kPartOfSpeech);
  EXPECT_EQ(format::FindCode("st")->kind, format::CodeKind::kName);
  EXPECT_EQ(format::FindCode("comp")->kind, format::CodeKind::kField);
  EXPECT_EQ(format::FindCode("vt "), nullptr);
}

// The common mark is a field of its own, however it is found: "phosphorus
// (P)" is a gloss that names an element.
TEST(EdictLineTest, TheCommonMarkIsAFieldOfItsOwn) {
  struct Case {
    const char* line;
    bool common;
  };
  const Case cases[] = {
      {"猫 /(n) cat/(P)/\n", true},
      {"猫 /(n) cat/ (P) /\n", true},
      {"猫 /(n) cat/(P)\r\n", true},
      {"猫 /(n) cat/(P)", true},
      {"燐 [りん] /(n) (uk) phosphorus (P)/\n", false},
      {"極性 /RZ(P)/\n", false},
      {"猫 /(P) cat/\n", false},
      {"猫 /(n) cat/\n", false},
      {"(P) /x/\n", false},  // a headword, not a field
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format::IsCommon(c.line), c.common) << c.line;
    format::Glosses all;
    Glosses(c.line, &all);
    EXPECT_EQ(all.common, c.common) << c.line;
    // The scan that meets each '(' first, as fit-dictionary's does.
    const std::string_view line = c.line;
    bool at_any = false;
    for (std::size_t at = line.find('('); at != line.npos;
         at = line.find('(', at + 1))
      at_any = at_any || format::IsCommonMarkAt(line, at);
    EXPECT_EQ(at_any, c.common) << c.line;
  }
}

}  // namespace
