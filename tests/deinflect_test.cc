#include "query/deinflect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_files.h"

namespace lookix {
namespace {

using testing_util::Euc;

// The inflections of `form` that lead to `base` as a word whose line is
// labelled `codes`, as the chain's names joined: "causative, passive";
// "(none)" when none does.
std::string Chain(const Deinflector& d, const std::string& form,
                  const std::string& base, const std::string& codes) {
  const std::uint32_t classes = WordClasses(Euc(base + " /(" + codes + ") x/"));
  for (const Inflection& i : d.Deinflect(Euc(form))) {
    if (i.form != Euc(base) || (i.classes & classes) == 0) continue;
    std::string names;
    for (const std::string& step : i.via)
      names += (names.empty() ? "" : ", ") + step;
    return names;
  }
  return "(none)";
}

TEST(DeinflectTest, TheTableIsSound) {
  EXPECT_EQ(Deinflector().table_fault(), "");
}

TEST(DeinflectTest, FormsOfEachClass) {
  struct Case {
    const char* form;
    const char* base;
    const char* codes;  // of the base's line
    const char* chain;
  };
  const Case cases[] = {
      // ichidan
      {"食べた", "食べる", "v1,vt", "past"},
      {"食べなかった", "食べる", "v1", "negative, past"},
      {"食べませんでした", "食べる", "v1", "polite, negative, past"},
      {"食べましょう", "食べる", "v1", "polite, volitional"},
      {"食べています", "食べる", "v1", "te-form, progressive, polite"},
      {"食べてる", "食べる", "v1", "te-form, progressive"},
      {"食べていた", "食べる", "v1", "te-form, progressive, past"},
      {"食べさせられなかった", "食べる", "v1",
       "causative, passive, negative, past"},
      {"食べたくなかった", "食べる", "v1", "desire, negative, past"},
      {"食べず", "食べる", "v1", "negative"},
      {"食べれば", "食べる", "v1", "conditional"},
      {"食べたら", "食べる", "v1", "conditional"},
      {"食べろ", "食べる", "v1", "imperative"},
      {"たべた", "たべる", "v1", "past"},
      // godan, each ending and its euphonic change
      {"買った", "買う", "v5u", "past"},
      {"書いて", "書く", "v5k", "te-form"},
      {"泳いだ", "泳ぐ", "v5g", "past"},
      {"話して", "話す", "v5s", "te-form"},
      {"待った", "待つ", "v5t", "past"},
      {"死んで", "死ぬ", "v5n", "te-form"},
      {"遊んだ", "遊ぶ", "v5b", "past"},
      {"読んだ", "読む", "v5m", "past"},
      {"帰った", "帰る", "v5r", "past"},
      {"書ける", "書く", "v5k", "potential"},
      {"書かれる", "書く", "v5k", "passive"},
      {"書かされた", "書く", "v5k", "causative-passive, past"},
      {"書かせられる", "書く", "v5k", "causative, passive"},
      {"読もう", "読む", "v5m", "volitional"},
      {"待て", "待つ", "v5t", "imperative"},
      {"話せば", "話す", "v5s", "conditional"},
      {"飲みたい", "飲む", "v5m", "desire"},
      {"書きながら", "書く", "v5k", "while"},
      {"飲んじゃった", "飲む", "v5m", "te-form, completion, past"},
      // 行く, ある, なさる, 問う
      {"行った", "行く", "v5k-s", "past"},
      {"行って", "行く", "v5k-s", "te-form"},
      {"あった", "ある", "v5r-i", "past"},
      {"なさいます", "なさる", "v5aru", "polite"},
      {"問うた", "問う", "v5u-s", "past"},
      // する and 来る, in kana and in kanji
      {"した", "する", "vs-i", "past"},
      {"しない", "する", "vs-i", "negative"},
      {"させられる", "する", "vs-i", "causative, passive"},
      {"来た", "来る", "vk", "past"},
      {"きた", "くる", "vk", "past"},
      {"こない", "くる", "vk", "negative"},
      {"来られます", "来る", "vk", "passive, polite"},
      // a noun that takes する
      {"勉強した", "勉強", "n,vs", "past"},
      {"勉強しませんでした", "勉強", "n,vs", "polite, negative, past"},
      {"運転できる", "運転", "n,vs", "potential"},
      // adjectives
      {"高かった", "高い", "adj-i", "past"},
      {"高くなかった", "高い", "adj-i", "negative, past"},
      {"高くて", "高い", "adj-i", "te-form"},
      {"高ければ", "高い", "adj-i", "conditional"},
      {"高く", "高い", "adj-i", "adverb"},
      {"よかった", "よい", "adj-ix", "past"},
  };
  const Deinflector d;
  for (const Case& c : cases)
    EXPECT_EQ(Chain(d, c.form, c.base, c.codes), c.chain) << c.form;
}

// The class of the line decides: a chain's last step must be one its
// labels allow.
TEST(DeinflectTest, OnlyTheClassesOfTheLine) {
  const Deinflector d;
  // 書く is godan: 書くた is no past, 書きる no dictionary form.
  EXPECT_EQ(Chain(d, "書いた", "書く", "v1"), "(none)");
  EXPECT_EQ(Chain(d, "着た", "着る", "v5r"), "(none)");
  EXPECT_EQ(Chain(d, "着た", "着る", "v1"), "past");
  // A noun takes no inflection but those of する.
  EXPECT_EQ(Chain(d, "学校た", "学校", "n"), "(none)");
  EXPECT_EQ(Chain(d, "学校した", "学校", "n"), "(none)");
  // A bare stem is not a form as typed: はなし is a noun.
  EXPECT_EQ(Chain(d, "はなし", "はなす", "v5s"), "(none)");
}

TEST(DeinflectTest, BoundedOnAnyText) {
  const Deinflector d;
  std::string many;
  for (int i = 0; i < 40; ++i) many += "させられなかった";
  for (const std::string& text :
       {Euc(many), std::string(300, 'x'), std::string(""), Euc("た")}) {
    const std::vector<Inflection> found = d.Deinflect(text);
    EXPECT_LE(found.size(), Deinflector::kMaxForms);
    for (const Inflection& i : found) {
      EXPECT_LE(i.via.size(), static_cast<std::size_t>(Deinflector::kMaxSteps));
      EXPECT_FALSE(i.form.empty());
    }
  }
}

TEST(WordClassesTest, FromTheLabelsOfEverySense) {
  namespace wc = word_class;
  struct Case {
    const char* line;
    std::uint32_t classes;
  };
  const Case cases[] = {
      {"x /(v5k,vt) to write/", wc::kGodanK},
      {"x /(n,vs) study/(P)/", wc::kSuruNoun},
      {"x /(v1,vi) (1) to live/(v5r,vi) (2) to be/",
       wc::kIchidan | wc::kGodanR},
      {"x /(n) (1) a/(adj-i) (2) b/", wc::kAdjective},
      {"x /(n) (See 食べる) food/", 0},
      {"x /(uk) (v1) to eat/", wc::kIchidan},
      {"x [y] /(n) noun only/", 0},
      {"x (v1) without a slash", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WordClasses(c.line), c.classes) << c.line;
}

}  // namespace
}  // namespace lookix
