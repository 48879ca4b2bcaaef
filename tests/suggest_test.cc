// Spelling suggestions: the edit distance on its own, then what a small
// set of dictionaries offers for typos (names' romanisations never among
// them), then the typos learners make, on the real dictionary.
#include "query/suggest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "answer/answer.h"
#include "reader/dictionary_set.h"
#include "tests/build_indexes.h"
#include "tests/scratch_dir.h"
#include "tests/test_files.h"

namespace lookix {
namespace {

std::vector<std::uint16_t> Units(std::string_view ascii) {
  return std::vector<std::uint16_t>(ascii.begin(), ascii.end());
}

TEST(EditDistanceTest, CountsEachEditOnce) {
  struct Case {
    const char* a;
    const char* b;
    int bound;
    int want;
  } cases[] = {
      {"water", "water", 2, 0},
      {"watr", "water", 2, 1},   // one put in
      {"wter", "water", 2, 1},   // at the start's side
      {"water", "wate", 2, 1},   // one taken out
      {"water", "wafer", 2, 1},  // one changed
      {"teh", "the", 2, 1},      // two side by side swapped
      {"beatiful", "beautiful", 2, 1},
      {"kitten", "sitting", 3, 3},
      {"kitten", "sitting", 2, 3},  // past the bound: the bound and one
      {"", "abc", 3, 3},
      {"", "abc", 1, 2},
      {"ab", "ba", 0, 1},
      {"abcdef", "ab", 2, 3},  // lengths alone tell
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditDistance(Units(c.a), Units(c.b), c.bound), c.want)
        << c.a << " / " << c.b << " within " << c.bound;
    EXPECT_EQ(EditDistance(Units(c.b), Units(c.a), c.bound), c.want)
        << c.b << " / " << c.a << " within " << c.bound;
  }
  const std::vector<std::uint16_t> longer(kLongestSpelling + 1, 'a');
  EXPECT_EQ(EditDistance(longer, longer, 2), 3) << "longer than any word";
}

// A set of a words and a names dictionary, each of one part, of lines in
// UTF-8.
class SuggestTest : public InScratchDirTest {
 protected:
  void SetUp() override {
    InScratchDirTest::SetUp();
    Write(
        "words",
        {"水 [みず] /(n) water/(P)/", "水道 [すいどう] /(n) water supply/(P)/",
         "湯 [ゆ] /(n) hot water/", "戦争 [せんそう] /(n) war/(P)/",
         "疣 [いぼ] /(n) wart/", "ワット /(n) watt/",
         "美しい [うつくしい] /(adj-i) beautiful/(P)/",
         "レストラン /(n) restaurant/(P)/", "学校 [がっこう] /(n) school/(P)/",
         "猫 [ねこ] /(n) cat/(P)/", "ネコ /(n) cat (colloquial)/",
         "値 [ね] /(n) price/(P)/", "根 [ね] /(n) root/(P)/"});
    // Romanised names one edit from the typos, and a name's kana.
    Write("names", {"和手 [わて] /Wate (surname)/",
                    "学子 [がこ] /Gako (female given name)/",
                    "根子 [ねご] /Nego (surname)/"});
    testing_util::WriteFile(Path("SET"),
                            "words source words/1\nnames source names/1\n");
    SetPaths paths;
    ASSERT_TRUE(ReadSet(dir_, &paths).ok());
    set_ = std::make_unique<DictionarySet>(paths);
    ASSERT_TRUE(suggester_.Build(*set_).ok());
  }

  void Write(const std::string& kind, const std::vector<std::string>& lines) {
    const std::string part = Path(kind + "/1/");
    std::filesystem::create_directories(part);
    testing_util::WriteFile(part + "EDICT", testing_util::Dictionary(lines));
    testing_util::BuildIndexes(part + "EDICT", part + "GLOSIX.DIC",
                               part + "KANTIX.DIC", console());
  }

  std::vector<std::string> For(const std::string& typed,
                               int most_edits = kMostEdits) {
    std::vector<std::string> texts;
    for (const Suggestion& s :
         suggester_.ForQuery(ReadQuery(typed), Romaji::kAlso, most_edits))
      texts.push_back(s.text);
    return texts;
  }

  std::unique_ptr<DictionarySet> set_;
  Suggester suggester_;
};

TEST_F(SuggestTest, OffersTheNearestWordsTheDictionaryHolds) {
  using Texts = std::vector<std::string>;
  struct Case {
    const char* typed;
    Texts want;
  } cases[] = {
      // One edit: the word of more common lines, then of more lines, then
      // in the order of the letters; "Wate" is a name's.
      {"watr", {"water", "war", "wart", "watt"}},
      {"Wter", {"water"}},
      {"beatiful", {"beautiful"}},
      {"resturant", {"restaurant"}},
      // Three letters bear one edit only: not "water", two away.
      {"wat", {"cat", "war", "wart", "watt"}},
      // Two edits for a longer word.
      {"beatifl", {"beautiful"}},
      // A phrase: each word no line holds changed to its nearest.
      {"hot watr", {"hot water"}},
      // Kana, katakana as hiragana, shown in hiragana; a change of marks
      // (ご for こ) before a word of more common lines; the names' ねご and
      // がこ are not offered.
      {"ねご", {"ねこ", "ね"}},
      {"ネゴ", {"ねこ", "ね"}},
      {"がこう", {"がっこう"}},
      // Romaji: its kana's nearest.
      {"gakko", {"がっこう"}},
      // Nothing near, kanji, and a phrase of a word nothing is near.
      {"xyzzy", {}},
      {"水着", {}},
      {"hot xyzzy", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(For(c.typed), c.want) << c.typed;
}

TEST_F(SuggestTest, KeepsToTheEditsAskedFor) {
  EXPECT_EQ(For("beatifl", 1), std::vector<std::string>()) << "two edits away";
  EXPECT_EQ(For("watr", 1).front(), "water");
  EXPECT_TRUE(For("watr", 0).empty());
  // Only as the query was looked up: romaji not asked, English not asked.
  EXPECT_TRUE(suggester_.ForQuery(ReadQuery("gakko"), Romaji::kNever).empty());
  EXPECT_TRUE(suggester_.ForQuery(ReadQuery("watr"), Romaji::kOnly).empty());
  EXPECT_EQ(suggester_.ForQuery(ReadQuery("gakko"), Romaji::kOnly).size(), 1u);
  EXPECT_EQ(suggester_.English("watr", 1, 2),
            (std::vector<Suggestion>{{"water", 1, 3, 2}, {"war", 1, 1, 1}}));
  EXPECT_EQ(suggester_.English("water", 1, 5).size(), 0u)
      << "the word itself is never offered";
}

TEST_F(SuggestTest, ReadsNoNamesAndIsIndependentOfTheSet) {
  EXPECT_EQ(suggester_.english_words(), 13u);  // water, supply, hot, ...
  EXPECT_EQ(suggester_.kana_words(), 11u);
  set_.reset();
  EXPECT_EQ(For("watr").front(), "water");
}

// The one answer carries them, for every front end: only where nothing is
// found, and only when asked.
TEST_F(SuggestTest, TheAnswerCarriesThem) {
  SuggesterOnce once;
  AnswerOptions o;
  o.suggestions = &once;
  o.most_suggestions = 2;
  const Answer typo = AnswerQuery("watr", o, *set_);
  ASSERT_TRUE(typo.fault.ok()) << typo.fault.message();
  ASSERT_EQ(typo.suggestions.size(), 2u);
  EXPECT_EQ(typo.suggestions[0].text, "water");
  EXPECT_TRUE(AnswerQuery("water", o, *set_).suggestions.empty());
  EXPECT_TRUE(AnswerQuery("watr", {}, *set_).suggestions.empty());
}

// The typos of learners, on the real dictionary.
TEST(SuggestRealTest, TyposOfLearners) {
  const std::string edict = "/usr/share/edict/edict";
  if (!std::filesystem::exists(edict))
    GTEST_SKIP() << "no " << edict << ": apt-get install edict";
  DictionarySet set(LoneDictionary({edict, "", ""}));
  Suggester suggester;
  ASSERT_TRUE(suggester.Build(set).ok());
  const struct {
    const char* typed;
    const char* want;
  } cases[] = {
      {"watr", "water"},
      {"wter", "water"},
      {"beatiful", "beautiful"},
      {"resturant", "restaurant"},
      {"restuarant", "restaurant"},
      {"libary", "library"},
  };
  for (const auto& c : cases) {
    const std::vector<Suggestion> got = suggester.ForQuery(ReadQuery(c.typed));
    ASSERT_FALSE(got.empty()) << c.typed;
    EXPECT_EQ(got.front().text, c.want) << c.typed;
  }
}

}  // namespace
}  // namespace lookix
