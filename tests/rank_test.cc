// The ranking on small tables of lines: each rule once, with lines that
// differ in that rule alone where it can be shown so.
#include "query/rank.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "format/edict_line.h"
#include "format/line_pieces.h"
#include "reader/dictionary_set.h"
#include "reader/index_files.h"
#include "tests/test_files.h"
#include "text/encoding.h"

namespace lookix {
namespace {

// A set of dictionaries of the given kinds, each of one part of `lines`
// (UTF-8, in the order given), in a folder of its own; every line of it,
// in the set's order.
class LineSet {
 public:
  explicit LineSet(
      const std::vector<std::pair<std::string, std::vector<std::string>>>&
          dictionaries) {
    std::string set;
    for (const auto& [kind, lines] : dictionaries) {
      std::string dict, bad;
      std::vector<std::uint32_t> offsets;
      for (const std::string& line : lines) {
        std::string euc;
        EXPECT_TRUE(Utf8ToEucJp(line, &euc, &bad)) << line;
        offsets.push_back(static_cast<std::uint32_t>(dict.size()));
        dict += euc + "\n";
      }
      std::filesystem::create_directories(dir_.path() + "/" + kind + "/1");
      testing_util::WriteFile(dir_.path() + "/" + kind + "/1/EDICT", dict);
      set += kind + " source " + kind + "/1\n";
      offsets_.push_back(offsets);
    }
    testing_util::WriteFile(dir_.path() + "/SET", set);
    SetPaths paths;
    EXPECT_TRUE(ReadSet(dir_.path(), &paths).ok());
    set_ = std::make_unique<DictionarySet>(paths);
    for (std::size_t i = 0; i < set_->size(); ++i) {
      std::string_view dict;
      EXPECT_TRUE(set_->part(i).files->Dictionary(&dict).ok());
      for (const std::uint32_t at : offsets_[i])
        lines_.push_back({static_cast<std::uint32_t>(i), at});
    }
  }
  const DictionarySet& set() const { return *set_; }
  const std::vector<LineRef>& lines() const { return lines_; }

 private:
  testing_util::TempDir dir_;
  std::unique_ptr<DictionarySet> set_;
  std::vector<std::vector<std::uint32_t>> offsets_;
  std::vector<LineRef> lines_;
};

// The headwords of the lines of `set`, all found by `search`, in ranked
// order: with the kind of their dictionary before them but for words.
std::vector<std::string> Ranked(const Search& search, const LineSet& lines) {
  std::vector<LineRef> refs = lines.lines();
  Rank(search, lines.set(), &refs);
  std::vector<std::string> out;
  for (const LineRef at : refs) {
    const DictionaryKind kind = lines.set().part(at.part).kind;
    std::string utf8 = kind == DictionaryKind::kWords
                           ? ""
                           : std::string(KindName(kind)) + ": ";
    AppendEucJpAsUtf8(format::Headword(lines.set().Line(at)), &utf8);
    out.push_back(utf8);
  }
  return out;
}

// The same for one dictionary of words of `lines`.
std::vector<std::string> Ranked(const Search& search,
                                const std::vector<std::string>& lines) {
  return Ranked(search, LineSet({{"words", lines}}));
}

Search English(std::vector<std::string> words) {
  Search s;
  s.as = SearchKind::kEnglish;
  s.words = std::move(words);
  return s;
}

Search Japanese(SearchKind as, const std::string& utf8) {
  Search s;
  s.as = as;
  s.key = utf8;
  std::string bad;
  EXPECT_TRUE(Utf8ToEucJp(utf8, &s.euc, &bad));
  return s;
}

TEST(RankTest, EnglishRules) {
  struct Case {
    const char* rule;
    std::vector<std::string> words;
    std::vector<std::string> lines;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"a whole gloss above the word in a longer one or in a compound",
       {"water"},
       {"Ａ /(n) boiling-water reactor/(P)/", "Ｂ /(n) water pipe/(P)/",
        "水 [みず] /(n) water/"},
       {"水", "Ａ", "Ｂ"}},
      {"the markers of a whole gloss aside: labels, a note after, to",
       {"eat"},
       {"Ａ /(n) eating place/", "食べる [たべる] /(v1,vt) (uk) to eat/",
        "ＣＣＣＣ /(n) eat (informal) (slang)/"},
       {"食べる", "ＣＣＣＣ", "Ａ"}},
      {"a word found only in the labels last",
       {"adj"},
       {"Ａ /(adj-na) quiet/(P)/", "Ｂ /(n) adj (abbr. of adjective)/"},
       {"Ｂ", "Ａ"}},
      {"common first",
       {"cat"},
       {"Ａ /(n) cat/", "Ｂ /(n) cat/(P)/"},
       {"Ｂ", "Ａ"}},
      {"a sense of general use above a restricted one",
       {"cat"},
       {"Ａ /(n) (arch) cat/", "Ｂ /(n) (hon) cat/", "Ｃ /(suf) cat/",
        "Ｄ /(n) cat/"},
       {"Ｄ", "Ａ", "Ｂ", "Ｃ"}},
      {"a suffix that is a noun too is of general use",
       {"cat"},
       {"Ａ /(n) (1) dog/(n) (2) cat/", "Ｂ /(n,n-suf) cat/"},
       {"Ｂ", "Ａ"}},
      {"an earlier sense, then an earlier gloss of its sense",
       {"cat"},
       {"Ａ /(n) (1) dog/(2) cat/", "Ｂ /(n) (1) kitty/cat/",
        "Ｃ /(n) (1) cat/(2) dog/"},
       {"Ｃ", "Ｂ", "Ａ"}},
      {"a loanword in katakana below a word in kanji or kana",
       {"cat"},
       {"キャット /(n) cat/", "ねこ /(n) cat/"},
       {"ねこ", "キャット"}},
      {"more senses, then a shorter headword, then fewer glosses",
       {"cat"},
       {"ＡＡ /(n) cat/", "ＢＢ /(n) (1) cat/(2) feline/", "Ｃ /(n) cat/",
        "Ｄ /(n) cat/kitty/"},
       {"ＢＢ", "Ｃ", "Ｄ", "ＡＡ"}},
      {"ties in dictionary order",
       {"cat"},
       {"Ｂ /(n) cat/", "Ａ /(n) cat/"},
       {"Ｂ", "Ａ"}},
      {"a noun's gloss of one word more, its head the query, close below a "
       "whole gloss at its place and above the word elsewhere",
       {"station"},
       {"Ａ /(n) station master/(P)/", "Ｂ /(n) stop/halt/station/(P)/",
        "駅 [えき] /(n) (1) railway station/train station/(P)/",
        "Ｃ /(n) bus stop/station/(P)/", "Ｄ /(n) station/(P)/"},
       {"Ｄ", "Ｃ", "駅", "Ｂ", "Ａ"}},
      {"only a noun's gloss has a head: an expression's is a phrase",
       {"night"},
       {"Ａ /(exp) good night/(P)/", "Ｂ /(n) all night/(P)/"},
       {"Ｂ", "Ａ"}},
      {"a compound of a word found whole is that word's, not the query's",
       {"meat"},
       {"鶏肉 [とりにく] /(n) chicken meat/(P)/",
        "肉 [にく] /(n) (1) flesh/(n) (2) meat/(P)/",
        "ＡＡ /(n) meat pie/(P)/"},
       {"肉", "鶏肉", "ＡＡ"}},
      {"a note that narrows a whole gloss yields ties to the gloss alone",
       {"station"},
       {"Ａ /(n) station (sheep or cattle)/(P)/", "Ｂ /(n) station/(P)/"},
       {"Ｂ", "Ａ"}},
      {"several words: the phrase whole, then within a gloss, then all "
       "of them",
       {"hot", "water"},
       {"Ａ /(n) water, hot/", "Ｂ /(n) hot water bottle/",
        "湯 [ゆ] /(n) hot water/"},
       {"湯", "Ｂ", "Ａ"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Ranked(English(c.words), c.lines), c.want) << c.rule;
}

// A word the other lines found build on, in writing and in reading, is
// much used: it goes above a word of more senses that nothing builds on.
TEST(RankTest, CompoundsCountInWritingAndInReading) {
  const std::string kSun = "太陽 [たいよう] /(n) (1) sun/(n) (2) sunshine/";
  const std::string kHi = "日 [ひ] /(n) sun/";
  // 日の出 holds 日 and reads it ひ: it builds on the word.
  EXPECT_EQ(
      Ranked(English({"sun"}), {kSun, kHi, "日の出 [ひので] /(n) rising sun/"}),
      (std::vector<std::string>{"日", "太陽", "日の出"}));
  // 日光 holds 日 but reads it に: another word written alike.
  EXPECT_EQ(Ranked(English({"sun"}),
                   {kSun, kHi, "日光 [にっこう] /(n) light of the sun/"}),
            (std::vector<std::string>{"太陽", "日", "日光"}));
  // A verb's compounds hold its stem: 飲み物 builds on 飲む.
  EXPECT_EQ(Ranked(English({"drink"}),
                   {"飲料 [いんりょう] /(n) (1) drink/(n) (2) beverage/",
                    "飲む [のむ] /(v5m,vt) to drink/",
                    "飲み物 [のみもの] /(n) something to drink/"}),
            (std::vector<std::string>{"飲む", "飲料", "飲み物"}));
}

TEST(RankTest, JapaneseRules) {
  // Kanji: the headword itself, then those that begin with it; common
  // first; more senses; shorter headwords.
  EXPECT_EQ(Ranked(Japanese(SearchKind::kKanji, "水"),
                   {"水曜日 [すいようび] /(n) Wednesday/(P)/",
                    "水着 [みずぎ] /(n) swimsuit/",
                    "水 [すい] /(n) Wednesday (abbr)/",
                    "水 [みず] /(n) (1) water/(2) fluid/(P)/"}),
            (std::vector<std::string>{"水", "水", "水曜日", "水着"}));
  // Kana: a reading or headword equal to the query, katakana and
  // hiragana alike, above those that begin with it.
  EXPECT_EQ(Ranked(Japanese(SearchKind::kKana, "ねこ"),
                   {"ねこじゃらし /(n) foxtail/(P)/", "ネコ /(n) cat/",
                    "猫 [ねこ] /(n) cat/(P)/"}),
            (std::vector<std::string>{"猫", "ネコ", "ねこじゃらし"}));
}

// Only the first lines asked for need their place; they are those of the
// whole order.
TEST(RankTest, TheFirstLinesAskedForAreThoseOfTheWholeOrder) {
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) {
    std::string line = "Ｗ" + std::to_string(i) + " /(n) ";
    line += i % 3 == 0 ? "cat" : i % 3 == 1 ? "cat food" : "black cat";
    line += i % 5 == 0 ? "/(P)/" : "/";
    lines.push_back(line);
  }
  const LineSet set({{"words", lines}});
  const std::vector<LineRef>& all = set.lines();
  std::vector<LineRef> whole = all;
  Rank(English({"cat"}), set.set(), &whole);
  for (std::size_t first : {0, 1, 7, 39, 40, 41}) {
    std::vector<LineRef> some = all;
    Rank(English({"cat"}), set.set(), &some, first);
    const std::size_t n = std::min(first, whole.size());
    EXPECT_EQ(std::vector<LineRef>(some.begin(), some.begin() + n),
              std::vector<LineRef>(whole.begin(), whole.begin() + n))
        << first;
    std::sort(some.begin(), some.end());
    EXPECT_EQ(some, all) << "every line stays, once";
  }
}

}  // namespace
}  // namespace lookix
