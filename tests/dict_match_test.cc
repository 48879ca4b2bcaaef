// What the strategies of DICT's MATCH take apart from the server: the
// Soundex code, and the keys of a dictionary's lines as bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serve/dict/match.h"
#include "text/encoding.h"

namespace serve {
namespace {

TEST(SoundexTest, TheCodesOfTheRules) {
  struct Case {
    const char* word;
    const char* code;
  };
  const Case cases[] = {
      {"Robert", "R163"},
      {"Rupert", "R163"},
      {"Rubin", "R150"},
      {"Ashcraft", "A261"},  // h parts no two letters of one code
      {"Tymczak", "T522"},
      {"Pfister", "P236"},  // the first's code kept
      {"Honeyman", "H555"},
      {"water", "W360"},
      {"watr", "W360"},
      {"wader", "W360"},
      {"a", "A000"},
      {"Lee", "L000"},
      {"o'Hara", "O600"},
      {"", ""},
      {"123", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Soundex(c.word), c.code) << c.word;
}

std::string Euc(const std::string& utf8) {
  std::string euc, bad;
  EXPECT_TRUE(lookix::Utf8ToEucJp(utf8, &euc, &bad)) << utf8;
  return euc;
}

std::vector<std::string> Keys(Strategy strategy, const std::string& word,
                              const std::string& dict, bool header = false) {
  KeyMatcher m;
  EXPECT_TRUE(m.Start(strategy, word).ok()) << word;
  m.Scan(dict, header);
  std::vector<std::string> keys;
  for (const MatchedKey& k : m.Ranked(100)) keys.push_back(k.key);
  return keys;
}

// The dictionary's own first line and the copy of it at the head of a
// later part are no lines; a gloss is a key as a whole gloss is the word,
// its markers aside; a line is counted once for a key it holds thrice.
TEST(KeyMatcherTest, LinesAndCharacters) {
  const std::string dict =
      Euc("　？？？ /water dictionary/\n"
          "湯 [ゆ] /(n) (hot) water/water (for a bath)/to water/\n"
          "水 [みず] /(n) water/(P)/\n"
          "緒 [お] /(n) cord/\n");
  EXPECT_EQ(Keys(Strategy::kExact, "water", dict),
            (std::vector<std::string>{"water"}));
  EXPECT_EQ(Keys(Strategy::kWord, "water", dict),
            (std::vector<std::string>{"water"}));
  EXPECT_EQ(Keys(Strategy::kWord, "for", dict), std::vector<std::string>{});
  KeyMatcher m;
  ASSERT_TRUE(m.Start(Strategy::kPrefix, "wat").ok());
  m.Scan(dict, false);
  const std::vector<MatchedKey> keys = m.Ranked(10);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].lines, 2u);
  EXPECT_EQ(keys[0].common, 1u);
  // A copy of the first line heads a later part: "緒" is no line there.
  EXPECT_EQ(Keys(Strategy::kExact, "お", Euc("緒 [お] /(n) cord/\n"), true),
            std::vector<std::string>{});
  // A substring or suffix is one of characters, not of bytes: 鐡 (EF C5)
  // lies across 居 (B5 EF) and 湯 (C5 F2), 亜 (B0 A1) is the end of 丂 (8F
  // B0 A1).
  const std::string across = Euc("居湯 /(n) x/\n");
  EXPECT_EQ(Keys(Strategy::kSubstring, "鐡", across),
            std::vector<std::string>{});
  EXPECT_EQ(Keys(Strategy::kSubstring, "湯", across),
            std::vector<std::string>{"居湯"});
  EXPECT_EQ(Keys(Strategy::kSuffix, "湯", across),
            std::vector<std::string>{"居湯"});
  const std::string three = "\x8f\xb0\xa1 /(n) x/\n";
  EXPECT_EQ(Keys(Strategy::kSuffix, "亜", three), std::vector<std::string>{});
  EXPECT_EQ(Keys(Strategy::kSubstring, "亜", three),
            std::vector<std::string>{});
}

// Only a regular expression is tried on the first kMaxLinesTried lines
// alone: any other strategy finds a key past them (a names dictionary
// holds twice as many lines).
TEST(KeyMatcherTest, OnlyAnExpressionStopsAtTheCap) {
  std::string dict;
  for (std::size_t i = 0; i <= kMaxLinesTried; ++i) dict += "a /(n) x/\n";
  dict += Euc("水 [みず] /(n) water/\n");
  EXPECT_EQ(Keys(Strategy::kExact, "water", dict),
            (std::vector<std::string>{"water"}));
  EXPECT_EQ(Keys(Strategy::kPrefix, "みず", dict),
            (std::vector<std::string>{"水"}));
  KeyMatcher m;
  ASSERT_TRUE(m.Start(Strategy::kRegex, "^wat").ok());
  m.Scan(dict, false);
  EXPECT_TRUE(m.cut());
  EXPECT_TRUE(m.Ranked(10).empty());
}

}  // namespace
}  // namespace serve
