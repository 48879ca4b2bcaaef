/*
 * Checks the conversion of romaji to hiragana against a table of spellings. One loop converts the
 * rows in turn, each into a fresh string, and puts the row's romaji in the failure message; the
 * checks are not fatal, so a broken row does not hide those after it.
 */
#include "text/romaji.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RomajiTest, SpellingsOfBothSystems) {
  struct Case {
    const char* romaji;
    // Null for a spelling that must be refused.
    const char* kana;
  };
  // An n before another consonant or at the end gives ん. Of nn before a vowel, the first is ん and
  // the second opens the next kana: minna is みんな. A single n before a vowel joins it, so きんえん
  // needs the apostrophe of kin'en.
  const Case cases[] = {
      {"neko", "ねこ"},
      {"NeKo", "ねこ"},
      {"shi", "し"},
      {"si", "し"},
      {"chi", "ち"},
      {"ti", "ち"},
      {"tsu", "つ"},
      {"tu", "つ"},
      {"fu", "ふ"},
      {"hu", "ふ"},
      {"ji", "じ"},
      {"zi", "じ"},
      {"sha", "しゃ"},
      {"sya", "しゃ"},
      {"cha", "ちゃ"},
      {"tya", "ちゃ"},
      {"ja", "じゃ"},
      {"zya", "じゃ"},
      {"jya", "じゃ"},
      {"kyou", "きょう"},
      {"ryokou", "りょこう"},
      {"toukyou", "とうきょう"},
      {"wo", "を"},
      {"dzu", nullptr},
      // Doubled consonants.
      {"kitte", "きって"},
      {"zasshi", "ざっし"},
      {"kippu", "きっぷ"},
      {"gakkou", "がっこう"},
      {"matcha", "まっちゃ"},
      {"kk", nullptr},
      // n.
      {"hon", "ほん"},
      {"kanji", "かんじ"},
      {"shinbun", "しんぶん"},
      {"kin'en", "きんえん"},
      {"kinen", "きねん"},
      {"konnichiwa", "こんにちわ"},
      {"konnnichiha", "こんにちは"},
      {"hannyou", "はんにょう"},
      {"sannen", "さんねん"},
      {"minna", "みんな"},
      {"nn", "ん"},
      {"n", "ん"},
      // Long vowels as typed, and the long mark.
      {"ookii", "おおきい"},
      {"ra-men", "らーめん"},
      // Not romaji.
      {"water", nullptr},
      {"cat", nullptr},
      {"", nullptr},
      {"x1", nullptr},
      {"q", nullptr},
      {"neko ", nullptr},
  };
  for (const Case& c : cases) {
    std::string kana;
    bool ok = lookix::RomajiToHiragana(c.romaji, &kana);
    if (c.kana == nullptr) {
      EXPECT_FALSE(ok) << c.romaji << " gave " << kana;
    } else {
      EXPECT_TRUE(ok) << c.romaji;
      EXPECT_EQ(kana, c.kana) << c.romaji;
    }
  }
}

}  // namespace
