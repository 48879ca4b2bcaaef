// What the reader finds by reading the dictionary itself: words the English
// index leaves out, and headwords the Japanese index leaves out.
#include "reader/scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "format/gloss_words.h"
#include "text/encoding.h"

namespace lookix {
namespace {

// The words of `text` as runs of letters a-z in any case, plainly.
std::size_t PlainFind(std::string_view text, std::string_view word,
                      std::size_t from) {
  // Bytes of 0x80 and up are no letters, so a word may stand right next to an EUC-JP character.
  const auto letter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  for (std::size_t i = from; i + word.size() <= text.size(); ++i) {
    // Looks at the byte before i even when i is `from`, so a search that starts inside a word does
    // not take the rest of it for a word: "ot" is not found in "tot" from 1.
    if (i > 0 && letter(text[i - 1])) continue;
    bool same = true;
    for (std::size_t k = 0; same && k < word.size(); ++k)
      same = (text[i + k] | 0x20) == word[k] && letter(text[i + k]);
    if (same &&
        (i + word.size() == text.size() || !letter(text[i + word.size()])))
      return i;
  }
  return std::string_view::npos;
}

// The search eight bytes at a time finds what a plain search finds, at
// every place, a word's letters on either side of a block's edge included.
TEST(ScanTest, FindWordFindsWhatAPlainSearchFinds) {
  // A fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 random(7);
  // Few letters, in both cases, make hits and near misses frequent; the rest are separators and
  // two bytes with the high bit set.
  const std::string alphabet = "tToOaAb -/\xa4\xc8";
  const std::vector<std::string> words = {"t", "to", "ot", "tot",
                                          "a", "ab", "too"};
  for (int round = 0; round < 3000; ++round) {
    // Lengths of 0 to 39 cover the empty text, texts shorter than one block of eight and texts of
    // several blocks with a rest.
    std::string text(random() % 40, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    for (const std::string& w : words) {
      for (std::size_t from = 0; from <= text.size(); ++from) {
        ASSERT_EQ(format::FindWord(text, w, from), PlainFind(text, w, from))
            << "\"" << text << "\" " << w << " from " << from;
      }
    }
  }
}

std::string Euc(const std::string& utf8) {
  std::string euc, bad;
  EXPECT_TRUE(Utf8ToEucJp(utf8, &euc, &bad)) << utf8;
  return euc;
}

std::vector<std::uint32_t> Scanned(const std::string& dict,
                                   const std::vector<std::string>& words) {
  LookupResult found;
  // The scan must succeed even when nothing matches: no hit is an empty list and not an error.
  EXPECT_TRUE(ScanGlossWords(dict, words, &found).ok());
  return found.offsets;
}

TEST(ScanTest, GlossWordsAsTheIndexWouldCutThem) {
  const std::string a = Euc("行く [いく] /(v5k-s,vi) to go/to move/\n");
  const std::string b = Euc("碁 [ご] /(n) go (board game)/\n");
  const std::string c = Euc("ＧＯＧＯ /(n) gogo/\n");           // no word "go"
  const std::string d = "go ascii /a line of no entry/go/\n";   // ASCII first
  // The NUL is added as a char, since a string literal passed as a C string would end at it. The
  // "go" behind it must not be found.
  const std::string e = Euc("行 /(n) line") + '\0' + "/go/\n";  // after a NUL
  const std::string f = Euc("去る [さる] /(v5r) to go away/");  // no line feed
  const std::string dict = a + b + c + d + e + f;
  // The offset at which line n starts, the sum of the sizes of the lines before it: at(0) is 0 and
  // at(2) is a.size() + b.size().
  const auto at = [&](std::size_t n) {
    std::size_t offset = 0;
    for (const std::string* line : {&a, &b, &c, &d, &e, &f}) {
      if (n-- == 0) return static_cast<std::uint32_t>(offset);
      offset += line->size();
    }
    return static_cast<std::uint32_t>(offset);
  };
  EXPECT_EQ(Scanned(dict, {"go"}),
            (std::vector<std::uint32_t>{at(0), at(1), at(5)}));
  // Every word must be in the line, in any order: the line of 碁 has "go" but no "to" and drops
  // out.
  EXPECT_EQ(Scanned(dict, {"to", "go"}),
            (std::vector<std::uint32_t>{at(0), at(5)}));
  EXPECT_EQ(Scanned(dict, {"go", "away"}), (std::vector<std::uint32_t>{at(5)}));
  EXPECT_EQ(Scanned(dict, {"gogo"}), (std::vector<std::uint32_t>{at(2)}));
  EXPECT_EQ(Scanned(dict, {"ox"}), std::vector<std::uint32_t>{});
  EXPECT_EQ(Scanned("", {"go"}), std::vector<std::uint32_t>{});
}

TEST(ScanTest, HeadwordsTheJapaneseIndexLeavesOut) {
  struct Fold {
    const char* utf8;
    const char* folded;  // UTF-8 again
  };
  // Full-width Latin letters and digits fold to ASCII and capitals to small letters; Greek letters
  // and kana stay as they are.
  for (const Fold& f : std::vector<Fold>{{"Ｔシャツ", "tシャツ"},
                                         {"ＣＤ", "cd"},
                                         {"３時", "3時"},
                                         {"Tシャツ", "tシャツ"},
                                         {"Αβ", "Αβ"},
                                         {"ねこ", "ねこ"}}) {
    std::string utf8;
    AppendEucJpAsUtf8(FoldHeadword(Euc(f.utf8)), &utf8);
    EXPECT_EQ(utf8, f.folded) << f.utf8;
  }
  const std::vector<std::string> lines = {
      Euc("　？？？ /a first line/\n"),
      Euc("ＣＤ [シーディー] /(n) CD/\n"),
      Euc("ＣＤプレーヤー /(n) CD player/\n"),
      Euc("Ｔシャツ /(n) T-shirt/\n"),
      "CD /an ASCII line, no entry/\n",
      Euc("ねこ /(n) cat/\n"),
      Euc("３時 [さんじ] /(n) 3 o'clock/\n"),
      Euc("猫 [ねこ] /(n) cat/")};
  std::string dict;
  std::vector<std::uint32_t> at;
  for (const std::string& l : lines) {
    // Taken before the line is appended, so it is the offset of the line's first byte.
    at.push_back(static_cast<std::uint32_t>(dict.size()));
    dict += l;
  }
  OtherHeads heads(dict);
  // The query is folded just as the headwords are, so "CD", "cd" and "ＣＤ" ask for the same thing.
  const auto find = [&](const std::string& utf8, bool prefix) {
    LookupResult found;
    heads.Find(FoldHeadword(Euc(utf8)), prefix, &found);
    return found.offsets;
  };
  using Offsets = std::vector<std::uint32_t>;
  // Whole, "cd" matches only the headword ＣＤ; as a prefix it also takes ＣＤプレーヤー. The line that
  // starts with an ASCII "CD" is in neither answer.
  EXPECT_EQ(find("cd", false), (Offsets{at[1]}));
  EXPECT_EQ(find("CD", true), (Offsets{at[1], at[2]}));
  EXPECT_EQ(find("Ｔシ", true), (Offsets{at[3]}));
  EXPECT_EQ(find("3時", false), (Offsets{at[6]}));
  // ねこ and 猫 are both headwords here, yet neither is found, since they start with kana and kanji.
  EXPECT_EQ(find("ねこ", true), Offsets{});  // the Japanese index's
  EXPECT_EQ(find("猫", true), Offsets{});
  EXPECT_EQ(find("x", true), Offsets{});
}

}  // namespace
}  // namespace lookix
