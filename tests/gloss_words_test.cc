#include "format/gloss_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "glosix/english_index_writer.h"

namespace format {
namespace {

TEST(WordHashTest, WorkedExamples) {
  EXPECT_EQ(WordHash("cat", kEnglishBuckets), 3112);
  EXPECT_EQ(WordHash("dog", kEnglishBuckets), 2502);
  EXPECT_EQ(WordHash("water", kEnglishBuckets), 818);
  // The first byte that is not a letter ends the word.
  EXPECT_EQ(WordHash(std::string("cat\0zzz", 7), kEnglishBuckets), 3112);
  EXPECT_EQ(WordHash("", kEnglishBuckets), 0);
  // A word as long as a line stays far from overflow.
  EXPECT_LT(WordHash(std::string(1022, 'z'), kEnglishBuckets), kEnglishBuckets);
}

TEST(StopListTest, WholeWordsOnly) {
  for (std::string_view w : kStopList) EXPECT_TRUE(IsStopWord(w)) << w;
  for (const char* w :
       {"adverb", "then", "theme", "therefore", "th", "an", "ab"}) {
    EXPECT_FALSE(IsStopWord(w)) << w;
  }
  EXPECT_FALSE(IsIndexedWord("na"));
  EXPECT_FALSE(IsIndexedWord("the"));
  EXPECT_TRUE(IsIndexedWord("cat"));
}

struct CutCase {
  const char* name;
  std::string piece;
  std::vector<std::string> words;  // every word found, indexed or not
};

TEST(CutGlossWordsTest, TableOfGlossParts) {
  const std::string kanji = "\xbf\xe5";  // a headword that is scanned
  const CutCase cases[] = {
      {"part of speech", kanji + " /(adj-na) quiet/\n", {"adj", "na", "quiet"}},
      {"apostrophe", kanji + " /don't/\n", {"don", "t"}},
      {"hyphen and upper case", kanji + " /CD-ROM/\n", {"cd", "rom"}},
      {"stop words are found, only not indexed",
       kanji + " /(adv) the one/\n",
       {"adv", "the", "one"}},
      {"headword and reading are not read", "abc [xyz] /ok/\n", {}},
      {"ASCII first byte: not scanned", "A /water/\n", {}},
      {"0xA0 first byte: not scanned", "\xa0\xa1 /water/\n", {}},
      {"no slash", kanji + " water\n", {}},
      {"text before the first slash is skipped",
       kanji + "abc /def/\n",
       {"def"}},
      {"bytes of 0x80 and above split words",
       kanji + " /wa\xa4\xa2ter caf\xe9s/\n",
       {"wa", "ter", "caf", "s"}},
      {"a NUL ends the line",
       kanji + std::string(" /cat\0dog/\n", 11),
       {"cat"}},
      {"a NUL before the slash leaves nothing",
       kanji + std::string("\0 /cat/\n", 8),
       {}},
      {"carriage return separates", kanji + " /cat\r\n", {"cat"}},
      {"last line without a line feed", kanji + " /cat", {"cat"}},
      {"digits separate", kanji + " /mp3player/", {"mp", "player"}},
  };
  for (const CutCase& c : cases) {
    std::vector<std::string> got;
    char lowered[1024];
    int n = CutGlossWords(
        c.piece, lowered, [&](std::string_view w, std::int32_t sum) {
          got.emplace_back(w);
          EXPECT_EQ(EnglishBucket(sum), WordHash(w, kEnglishBuckets)) << w;
        });
    EXPECT_EQ(got, c.words) << c.name;
    EXPECT_EQ(n, static_cast<int>(c.words.size())) << c.name;
    // HoldsWord finds the words cut, and neither their parts nor longer
    // words that begin with them.
    const std::string_view gloss = GlossBytes(c.piece);
    for (const std::string& w : got) {
      const auto cut = [&](const std::string& x) {
        return std::find(got.begin(), got.end(), x) != got.end();
      };
      for (const std::string& x :
           {w, w + "s", w.substr(1), w.substr(0, w.size() - 1)}) {
        if (x.empty()) continue;
        EXPECT_EQ(HoldsWord(gloss, x), cut(x)) << c.name << ": " << x;
      }
    }
  }
}

TEST(HoldsWordTest, AtEveryPlaceOfALongText) {
  // The word at each place of a text longer than the eight bytes the
  // search steps by, after a letter (a longer word), a blank, or
  // nothing, and before a letter, a blank, or the end.
  for (std::size_t at = 0; at < 20; ++at) {
    for (const char* before : {"", " ", "x", "\xa4"}) {
      for (const char* after : {"", " ", "s", "9"}) {
        std::string text = std::string(at, '.') + before + "Water" + after;
        if (*after != 0) text += " and more words here";
        const bool whole =
            std::string_view(before) != "x" && std::string_view(after) != "s";
        EXPECT_EQ(HoldsWord(text, "water"), whole) << text;
        EXPECT_FALSE(HoldsWord(text, "wat")) << text;
      }
    }
  }
  EXPECT_FALSE(HoldsWord("", "water"));
  EXPECT_FALSE(HoldsWord("wate", "water"));
}

TEST(CutGlossWordsTest, WordCutAtThePieceBoundary) {
  // A 1023-byte piece that ends inside a word: the letters before the cut
  // are a word of their own.
  std::string piece = "\xbf\xe5 /";
  piece += std::string(1023 - piece.size() - 4, ' ');
  piece += "WATE";
  ASSERT_EQ(piece.size(), 1023u);
  std::vector<std::string> got;
  char lowered[1024];
  CutGlossWords(piece, lowered,
                [&](std::string_view w, std::int32_t) { got.emplace_back(w); });
  EXPECT_EQ(got, std::vector<std::string>{"wate"});
}

}  // namespace
}  // namespace format
