// Kana compared as the kana match compares them: katakana as hiragana,
// and, loosely, as romaji reads them.
#include "text/kana.h"

#include <gtest/gtest.h>

#include <string>

#include "text/encoding.h"

namespace lookix {
namespace {

std::string Euc(const std::string& utf8) {
  std::string euc, bad;
  EXPECT_TRUE(Utf8ToEucJp(utf8, &euc, &bad)) << utf8;
  return euc;
}

// The loose rules: a vowel long or short alike, however a long one is
// written, and a final は after another kana read わ.
TEST(KanaTest, LooseAsRomajiReadsKana) {
  struct Case {
    const char* text;   // in the dictionary
    const char* query;  // the kana of the romaji typed
    KanaCompare loose, strict;
  } cases[] = {
      {"がっこう", "がっこ", KanaCompare::kEqual,
       KanaCompare::kBegins},  // gakko
      {"とうきょう", "ときょ", KanaCompare::kEqual, KanaCompare::kOther},
      {"とうきょう", "とおきょお", KanaCompare::kEqual, KanaCompare::kOther},
      {"コーヒー", "こひ", KanaCompare::kEqual, KanaCompare::kOther},  // kohi
      {"コーヒー", "こおひい", KanaCompare::kEqual, KanaCompare::kOther},
      {"おばあさん", "おばさん", KanaCompare::kEqual, KanaCompare::kOther},
      {"いい", "い", KanaCompare::kEqual, KanaCompare::kBegins},
      // は at the end of a word read わ; alone, or inside, は.
      {"こんにちは", "こんにちわ", KanaCompare::kEqual, KanaCompare::kOther},
      {"こんにちは", "こんにちは", KanaCompare::kEqual, KanaCompare::kEqual},
      {"は", "わ", KanaCompare::kOther, KanaCompare::kOther},
      {"はな", "わな", KanaCompare::kOther, KanaCompare::kOther},
      // Beginning: the line goes on past the query.
      {"がっこうめい", "がっこ", KanaCompare::kBegins, KanaCompare::kBegins},
      {"ときょうそう", "ときょ", KanaCompare::kBegins, KanaCompare::kBegins},
      // Only a vowel's own kana lengthens it; other kana stand.
      {"かい", "か", KanaCompare::kBegins, KanaCompare::kBegins},
      {"せんせい", "せんせ", KanaCompare::kBegins, KanaCompare::kBegins},
      {"ねこ", "ねっこ", KanaCompare::kOther, KanaCompare::kOther},
  };
  for (const Case& c : cases) {
    const std::string text = Euc(c.text);
    EXPECT_EQ(CompareKana(text, LooseKana(Euc(c.query)), true), c.loose)
        << c.text << " / " << c.query << " loosely";
    EXPECT_EQ(CompareKana(text, FoldKana(Euc(c.query)), false), c.strict)
        << c.text << " / " << c.query;
  }
}

// The lengths a text has, their notation aside: a long vowel written
// twice, as う after an o or as ー compares alike, a short one apart.
TEST(KanaTest, LengthsAsideFromTheirNotation) {
  struct Case {
    const char* text;
    const char* query;
    KanaCompare want;
  } cases[] = {
      {"コーヒー", "こおひい", KanaCompare::kEqual},
      {"とうきょう", "とおきょお", KanaCompare::kEqual},
      {"こうひ", "こおひい", KanaCompare::kOther},  // ひ short, ひい long
      {"がっこう", "がっこ", KanaCompare::kBegins},
      {"こんにちは", "こんにちわ", KanaCompare::kOther},  // no は rule
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        CompareKana(Euc(c.text), LengthKana(Euc(c.query)), KanaFold::kLengths),
        c.want)
        << c.text << " / " << c.query;
}

}  // namespace
}  // namespace lookix
