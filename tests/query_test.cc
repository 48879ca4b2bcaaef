// Queries as people type them, against a small dictionary with both its
// indexes: several English words, punctuation, widths, romaji spellings.
#include "query/query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "format/edict_line.h"
#include "format/line_pieces.h"
#include "query/deinflect.h"
#include "reader/index_files.h"
#include "reader/word_lines.h"
#include "tests/build_indexes.h"
#include "tests/scratch_dir.h"
#include "tests/test_files.h"
#include "text/encoding.h"

namespace lookix {
namespace {

// Put in the order of their bytes by the fixture, as EDICT is.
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
    "居る [いる] /(v1,vi) to be/(P)/",
    "酒 [さけ] /(n) sake/alcohol/(P)/",
    "鮭 [さけ] /(n) salmon/",
    "日本 [にほん] /(n) Japan/(P)/",
    "書紀 [しょき] /(n) (abbr) Nihon Shoki/",
    "ＴＶ [ティーブイ] /(n) television/TV/",
    "ＣＤ [シーディー] /(n) compact disc/",
    "Ｔシャツ [ティーシャツ] /(n) T-shirt/(P)/",
    "３時 [さんじ] /(n-t) 3 o'clock/",
};

// A dictionary of `lines` (UTF-8) in the scratch directory, with both its
// indexes; the lines are put in the order of their bytes, as EDICT's are.
class SmallDictionaryTest : public InScratchDirTest {
 protected:
  void Build(std::vector<std::string> lines) {
    std::vector<std::string> euc_lines;
    std::string bad;
    for (const std::string& line : lines) {
      std::string euc;
      ASSERT_TRUE(Utf8ToEucJp(line, &euc, &bad)) << line;
      euc_lines.push_back(euc + "\n");
    }
    std::sort(euc_lines.begin(), euc_lines.end());
    dict_.clear();
    for (const std::string& line : euc_lines) dict_ += line;
    testing_util::WriteFile("EDICT", dict_);
    testing_util::BuildIndexes("EDICT", "GLOSIX.DIC", "KANTIX.DIC", console());
  }

  // Each search of the query: its kind, its key, and what it found, the
  // headwords (with their readings when `readings`) in dictionary order,
  // or why nothing could be.
  std::vector<std::string> Searches(const std::string& query,
                                    const QueryOptions& options,
                                    bool readings = false) {
    DictionarySet files(LoneDictionary({"EDICT", "GLOSIX.DIC", "KANTIX.DIC"}));
    EXPECT_TRUE(files.OpenAll().ok());
    std::vector<Search> searches;
    base::Status s = LookUpQuery(ReadQuery(query), options, files, &searches);
    if (!s.ok()) return {"fails: " + s.message()};
    std::vector<std::string> out;
    for (const Search& search : searches) {
      std::string text =
          std::string(SearchKindName(search.as)) + " " + search.key + ":";
      for (const std::string& w : search.words) text += " " + w;
      for (const LeftOut& l : search.left_out)
        text += " (no " + l.word + ": " + l.why + ")";
      for (const std::string& step : search.via) text += " <" + step + ">";
      for (const TextWord& w : search.split)
        text += " " + w.text +
                (w.key.empty() || w.key == w.text ? "" : "(" + w.key + ")");
      text += " =";
      for (const LineRef at : search.lines) {
        const std::string_view line = format::LineAt(dict_, at.offset);
        std::string utf8;
        AppendEucJpAsUtf8(format::Headword(line), &utf8);
        if (readings && !format::Reading(line).empty()) {
          utf8 += "[";
          AppendEucJpAsUtf8(format::Reading(line), &utf8);
          utf8 += "]";
        }
        text += " " + utf8;
      }
      if (!search.not_indexed.empty()) text += " (" + search.not_indexed + ")";
      out.push_back(text);
    }
    return out;
  }

  std::string dict_;
};

class QueryTest : public SmallDictionaryTest {
 protected:
  void SetUp() override {
    SmallDictionaryTest::SetUp();
    Build({std::begin(kLines), std::end(kLines)});
  }
  std::vector<std::string> Searches(const std::string& query) {
    QueryOptions options;
    options.romaji = Romaji::kAlso;
    return SmallDictionaryTest::Searches(query, options);
  }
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
      // Words the index leaves out, found in the dictionary itself.
      {"to be", {"english to be: to be = 居る"}},
      {"TV", {"english TV: tv = ＴＶ"}},
      {"the", {"english the: the ="}},
      // Headwords the Japanese index leaves out, of either width.
      {"CD", {"english CD: cd =", "headword CD: = ＣＤ"}},
      {"ｔシャツ", {"headword tシャツ: = Ｔシャツ"}},
      {"３時", {"headword 3時: = ３時"}},
      {"3じ", {"headword 3じ: ="}},
      // Punctuation and case.
      {"Water!", {"english Water!: water = 水 湯"}},
      {"water,", {"english water,: water = 水 湯"}},
      {"cat's", {"english cat's: cat s (no s: " + kShort + ") = ネコ 猫"}},
      {"e-mail", {"english e-mail: e mail (no e: " + kShort + ") = メール"}},
      {"café", {"english café: cafe = カフェ"}},
      {"  water  ", {"english water: water = 水 湯"}},
      // Widths folded before anything else.
      {"ｗａｔｅｒ", {"english water: water = 水 湯"}},
      {"ﾈｺ", {"kana ネコ: = ネコ 猫"}},
      {"ｺｰﾋｰ", {"kana コーヒー: = コーヒー 珈琲"}},
      {"ｎｅｋｏ", {"kana ねこ: = ネコ 猫", "english neko: neko ="}},
      // Romaji: long vowels doubled, written ou, with macrons or
      // circumflexes; m before b, p and m.
      {"koohii",
       {"kana こおひい: = コーヒー 珈琲", "english koohii: koohii ="}},
      {"kōhī", {"kana こうひい: = コーヒー 珈琲", "english kōhī: kohi ="}},
      {"tôkyô", {"kana とうきょう: = 東京", "english tôkyô: tokyo = 東京"}},
      {"Tōkyō", {"kana とうきょう: = 東京", "english Tōkyō: tokyo = 東京"}},
      {"toukyou", {"kana とうきょう: = 東京", "english toukyou: toukyou ="}},
      {"shimbun", {"kana しんぶん: = 新聞", "english shimbun: shimbun ="}},
      {"shinbun", {"kana しんぶん: = 新聞", "english shinbun: shinbun ="}},
      // Romaji whose kana is a headword or a reading comes first unless it
      // is an English word: the glosses that hold it only as a name, a
      // transliteration, do not make it one.
      {"nihon", {"kana にほん: = 日本", "english nihon: nihon = 書紀"}},
      {"sake", {"english sake: sake = 酒", "kana さけ: = 鮭 酒"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Searches(c.query), c.searches) << c.query;
}

// Inflected words and sentences, against a dictionary of their words.
class InflectedTest : public SmallDictionaryTest {
 protected:
  void SetUp() override {
    SmallDictionaryTest::SetUp();
    Build({
        "食べる [たべる] /(v1,vt) to eat/(P)/",
        "行く [いく] /(v5k-s,vi) to go/(P)/",
        "言う [いう] /(v5u,vt) to say/(P)/",
        "居る [いる] /(v1,vi) to be/(P)/",
        "勉強 [べんきょう] /(n,vs) study/(P)/",
        "学校 [がっこう] /(n) school/(P)/",
        "歌 [うた] /(n) song/(P)/",
        // One headword, two readings of two classes.
        "変る [かわる] /(v5r,vi) to change/",
        "変る [かえる] /(v1,vt) to change (something)/",
        "私 [わたし] /(pn) I/(P)/",
        "は /(prt) topic marker particle/(P)/",
        "猫 [ねこ] /(n) cat/(P)/",
        "が /(prt) subject marker particle/(P)/",
        "好き [すき] /(adj-na,n) liked/(P)/",
        "です /(exp) be/is/(P)/",
        "テレビ /(n) television/(P)/",
        "を /(prt) object marker particle/(P)/",
        "見る [みる] /(v1,vt) to see/(P)/",
    });
    deinflect_.romaji = Romaji::kAlso;
    deinflect_.deinflector = &deinflector_;
    deinflect_.deinflect = Extra::kAlways;
    deinflect_.split = Extra::kIfNothingFound;
  }
  std::vector<std::string> Searches(const std::string& query) {
    return SmallDictionaryTest::Searches(query, deinflect_, true);
  }

  const Deinflector deinflector_;
  QueryOptions deinflect_;
};

TEST_F(InflectedTest, DictionaryFormsOfTheRightClass) {
  struct Case {
    std::string query;
    std::vector<std::string> searches;
  };
  const Case cases[] = {
      {"食べさせられなかった",
       {"kanji 食べさせられなかった: =",
        "deinflected 食べる: <causative> <passive> <negative> <past> = "
        "食べる[たべる]"}},
      {"勉強しました",
       {"kanji 勉強しました: =",
        "deinflected 勉強: <polite> <past> = 勉強[べんきょう]"}},
      // In kana: いった is past of 行く and of 言う, each by its line's
      // class; 居る's past is いた.
      {"いった",
       {"kana いった: =", "deinflected いく: <past> = 行く[いく]",
        "deinflected いう: <past> = 言う[いう]"}},
      {"tabeta",
       {"english tabeta: tabeta =", "kana たべた: =",
        "deinflected たべる: <past> = 食べる[たべる]"}},
      // Each line by its own class: the godan reading for the godan form,
      // the ichidan one for the ichidan form.
      {"変った",
       {"kanji 変った: =", "deinflected 変る: <past> = 変る[かわる]"}},
      {"かえた",
       {"kana かえた: =", "deinflected かえる: <past> = 変る[かえる]"}},
      // A noun that ends like an inflection, and a verb the dictionary
      // lacks: nothing taken back.
      {"うた", {"kana うた: = 歌[うた]"}},
      {"走った", {"kanji 走った: ="}},
      {"学校", {"kanji 学校: = 学校[がっこう]"}},
      // A sentence that nothing finds whole: its words, then each word's
      // lines; a character no word begins with left as it stands.
      {"私は猫が好きです",
       {"kanji 私は猫が好きです: =",
        "split 私は猫が好きです: 私 は 猫 が 好き です =",
        "word 私: = 私[わたし]", "word は: = は", "word 猫: = 猫[ねこ]",
        "word が: = が", "word 好き: = 好き[すき]", "word です: = です"}},
      {"テレビを見ました",
       {"kana テレビを見ました: =",
        "split テレビを見ました: テレビ を 見ました(見る) =",
        "word テレビ: = テレビ", "word を: = を",
        "deinflected 見る: <polite> <past> = 見る[みる]"}},
      {"猫☆猫が",
       {"kanji 猫☆猫が: =", "split 猫☆猫が: 猫 ☆ 猫 が =",
        "word 猫: = 猫[ねこ]", "word が: = が"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Searches(c.query), c.searches) << c.query;
}

// How far a text can go and still begin a word: no word found at its start
// is longer, katakana read as hiragana, and a start that only begins a word
// (食べ of 食べる) counts.
TEST_F(InflectedTest, TheReachOfATextBoundsItsWords) {
  DictionarySet files(LoneDictionary({"EDICT", "GLOSIX.DIC", "KANTIX.DIC"}));
  ASSERT_TRUE(files.OpenAll().ok());
  KindWordLines words(files, DictionaryKind::kWords, WordLines::Words::kMany);
  ASSERT_TRUE(words.status().ok());
  struct Case {
    const char* text;
    std::size_t characters;  // the reach
  };
  const Case cases[] = {
      {"私は猫が好きです", 1}, {"テレビを見る", 3}, {"てれびをみる", 3},
      {"好きです", 2},         {"食べるの", 3},     {"食べた", 2},
      {"勉強する", 2},         {"歌歌", 1},         {"☆猫", 0},
      {"をを", 1},             {"猫", 1},
  };
  for (const Case& c : cases) {
    std::string text, bad;
    ASSERT_TRUE(Utf8ToEucJp(c.text, &text, &bad));
    std::size_t reach = 0;
    ASSERT_TRUE(words.Reach(text, &reach).ok());
    EXPECT_EQ(reach, 2 * c.characters) << c.text;
    std::vector<LineRef> lines;
    for (std::size_t end = 2; end <= text.size(); end += 2) {
      ASSERT_TRUE(words.Lines(text.substr(0, end), &lines).ok());
      if (!lines.empty()) {
        EXPECT_LE(end, reach) << c.text;
      }
    }
  }
}

// The words of a text are found in each first character's lines, kept in a
// table of their own; a few words by a search each. Both find the same
// lines for every text: each headword and reading, each start of one, in
// hiragana and in katakana, a text beginning with a kana that is a word's
// second character, and texts no line begins with.
TEST_F(SmallDictionaryTest, ManyWordsFindTheLinesAFewWordsFind) {
  Build({
      "カナ [かな] /(n) kana/",
      "かな /(prt) I wonder/",
      "仮名 [かな] /(n) kana/",
      "カナダ /(n) Canada/",
      "かなり /(adv) fairly/(P)/",
      "か /(prt) question marker/(P)/",
      "蚊 [か] /(n) mosquito/",
      "ヵ月 [かげつ] /(n) months/",
      "ヴァイオリン /(n) violin/",
      "猫 [ねこ] /(n) cat/(P)/",
      "猫舌 [ねこじた] /(n) aversion to hot food/",
      "ネコ /(n) cat/",
      "Ａか [えーか] /(n) a test line/",
      "ー /(n) long vowel mark/",
  });
  DictionarySet files(LoneDictionary({"EDICT", "GLOSIX.DIC", "KANTIX.DIC"}));
  ASSERT_TRUE(files.OpenAll().ok());
  KindWordLines many(files, DictionaryKind::kWords, WordLines::Words::kMany);
  KindWordLines few(files, DictionaryKind::kWords, WordLines::Words::kFew);
  ASSERT_TRUE(many.status().ok());
  ASSERT_TRUE(few.status().ok());
  // EUC-JP: a kana in the other script need not be a character of JIS X
  // 0208 (ヴ's cell in hiragana).
  std::vector<std::string> texts;
  for (const char* text : {"なり", "こ", "ぬこ", "かなかな", "かげ"}) {
    std::string euc, bad;
    ASSERT_TRUE(Utf8ToEucJp(text, &euc, &bad));
    texts.push_back(euc);
  }
  for (const char* line :
       {"カナ [かな]", "かな", "仮名 [かな]", "カナダ", "かなり", "蚊 [か]",
        "ヵ月 [かげつ]", "ヴァイオリン", "猫舌 [ねこじた]", "ネコ",
        "Ａか [えーか]", "ー"}) {
    std::string euc, bad;
    ASSERT_TRUE(Utf8ToEucJp(line, &euc, &bad));
    const std::string_view piece = euc;
    for (const std::string_view text :
         {format::Headword(piece), format::Reading(piece)}) {
      for (std::size_t end = 2; end <= text.size(); end += 2) {
        std::string start(text.substr(0, end));
        texts.push_back(start);
        // The first kana in the other script.
        if (start[0] == '\xa4' || start[0] == '\xa5') {
          start[0] = start[0] == '\xa4' ? '\xa5' : '\xa4';
          texts.push_back(start);
        }
      }
    }
  }
  std::size_t found = 0;
  for (const std::string& text : texts) {
    const std::string shown = EucToUtf8(text);
    std::vector<LineRef> by_many, by_few;
    ASSERT_TRUE(many.Lines(text, &by_many).ok()) << shown;
    ASSERT_TRUE(few.Lines(text, &by_few).ok()) << shown;
    EXPECT_EQ(by_many, by_few) << shown;
    found += by_many.size();
  }
  // カナ, かな and 仮名 are かな (and カナ), each once.
  std::string kana, bad;
  ASSERT_TRUE(Utf8ToEucJp("カナ", &kana, &bad));
  std::vector<LineRef> lines;
  ASSERT_TRUE(many.Lines(kana, &lines).ok());
  EXPECT_EQ(lines.size(), 3u);
  EXPECT_GT(found, texts.size() / 2);
}

}  // namespace
}  // namespace lookix
