// Queries as people type them, against a small dictionary with both its
// indexes: several English words, punctuation, widths, romaji spellings.
#include "lookix/query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/line_pieces.h"
#include "glosix/english_builder.h"
#include "kantix/japanese_builder.h"
#include "lookix/encoding.h"
#include "lookix/index_files.h"
#include "tests/scratch_dir.h"
#include "tests/test_files.h"

namespace lookix {
namespace {

// Ordered by reading, as EDICT is.
const char* const kLines[] = {
    "珈琲 [コーヒー] /(n) coffee/",
    "コーヒー /(n) coffee/(P)/",
    "湯 [ゆ] /(n) hot water/",
    "東京 [とうきょう] /(n) Tokyo/",
    "食べる [たべる] /(v1,vt) to eat/(P)/",
    "猫 [ねこ] /(n) cat/(P)/",
    "ネコ /(n) cat (colloquial)/",
    "水 [みず] /(n) water/(P)/",
    "新聞 [しんぶん] /(n) newspaper/(P)/",
    "メール /(n) e-mail/mail/",
    "カフェ /(n) cafe/coffee shop/",
};

class QueryTest : public InScratchDirTest {
 protected:
  void SetUp() override {
    InScratchDirTest::SetUp();
    std::string dict, bad;
    for (const char* line : kLines) {
      std::string euc;
      ASSERT_TRUE(Utf8ToEucJp(line, &euc, &bad)) << line;
      dict += euc + "\n";
    }
    testing_util::WriteFile("EDICT", dict);
    builder::BuildRequest request;
    request.dictionary = "EDICT";
    request.budget = 1 << 20;
    request.index = "GLOSIX.DIC";
    ASSERT_TRUE(glosix::BuildEnglishIndex(request, false, console()).ok());
    request.index = "KANTIX.DIC";
    ASSERT_TRUE(kantix::BuildJapaneseIndex(request, console()).ok());
    dict_ = dict;
  }

  // Each search of the query: its kind, its key, and what it found, the
  // headwords in dictionary order or why nothing could be.
  std::vector<std::string> Searches(const std::string& query) {
    IndexSet files({"EDICT", "GLOSIX.DIC", "KANTIX.DIC"});
    EXPECT_TRUE(files.OpenAll().ok());
    QueryOptions options;
    options.romaji = Romaji::kAlso;
    std::vector<Search> searches;
    base::Status s = LookUpQuery(query, options, files, &searches);
    if (!s.ok()) return {"fails: " + s.message()};
    std::vector<std::string> out;
    for (const Search& search : searches) {
      std::string text =
          std::string(SearchKindName(search.as)) + " " + search.key + ":";
      for (const std::string& w : search.words) text += " " + w;
      for (const LeftOut& l : search.left_out)
        text += " (no " + l.word + ": " + l.why + ")";
      text += " =";
      for (std::uint32_t off : search.result.offsets) {
        std::string utf8;
        AppendEucJpAsUtf8(Headword(format::LineAt(dict_, off)), &utf8);
        text += " " + utf8;
      }
      if (!search.result.not_indexed.empty())
        text += " (" + search.result.not_indexed + ")";
      out.push_back(text);
    }
    return out;
  }

  std::string dict_;
};

TEST_F(QueryTest, AsPeopleTypeThem) {
  struct Case {
    std::string query;
    std::vector<std::string> searches;
  };
  const std::string kShort = "words of fewer than 3 letters are not indexed";
  const Case cases[] = {
      // English of several words: every word the index holds, the others
      // said so and left out.
      {"to eat", {"english to eat: to eat (no to: " + kShort + ") = 食べる"}},
      {"hot water", {"english hot water: hot water = 湯"}},
      {"water hot", {"english water hot: water hot = 湯"}},
      {"to be",
       {"english to be: to be (no to: " + kShort + ") (no be: " + kShort +
        ") = (none of its words is indexed)"}},
      {"the",
       {"english the: the (no the: it is one of the words that are "
        "never indexed) = (it is one of the words that are never "
        "indexed)"}},
      // Punctuation and case.
      {"Water!", {"english Water!: water = 湯 水"}},
      {"water,", {"english water,: water = 湯 水"}},
      {"cat's", {"english cat's: cat s (no s: " + kShort + ") = 猫 ネコ"}},
      {"e-mail", {"english e-mail: e mail (no e: " + kShort + ") = メール"}},
      {"café", {"english café: cafe = カフェ"}},
      {"  water  ", {"english water: water = 湯 水"}},
      // Widths folded before anything else.
      {"ｗａｔｅｒ", {"english water: water = 湯 水"}},
      {"ﾈｺ", {"kana ネコ: = 猫 ネコ"}},
      {"ｺｰﾋｰ", {"kana コーヒー: = 珈琲 コーヒー"}},
      {"ｎｅｋｏ", {"english neko: neko =", "kana ねこ: = 猫 ネコ"}},
      // Romaji: long vowels doubled, written ou, with macrons or
      // circumflexes; m before b, p and m.
      {"koohii",
       {"english koohii: koohii =", "kana こおひい: = 珈琲 コーヒー"}},
      {"kōhī", {"english kōhī: kohi =", "kana こうひい: = 珈琲 コーヒー"}},
      {"tôkyô", {"english tôkyô: tokyo = 東京", "kana とうきょう: = 東京"}},
      {"Tōkyō", {"english Tōkyō: tokyo = 東京", "kana とうきょう: = 東京"}},
      {"toukyou", {"english toukyou: toukyou =", "kana とうきょう: = 東京"}},
      {"shimbun", {"english shimbun: shimbun =", "kana しんぶん: = 新聞"}},
      {"shinbun", {"english shinbun: shinbun =", "kana しんぶん: = 新聞"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Searches(c.query), c.searches) << c.query;
}

}  // namespace
}  // namespace lookix
