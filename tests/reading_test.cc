// Texts read as a learner reads them: MeCab's morphemes joined into words,
// the words linked to their dictionary entries and read in context; the
// numbers with counters read by their table; and the longest-match split
// when MeCab's dictionary is missing. Against a small dictionary of words
// and one of names.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "query/deinflect.h"
#include "reader/dictionary_set.h"
#include "reader/word_lines.h"
#include "reading/counters.h"
#include "reading/hiragana.h"
#include "reading/text_reader.h"
#include "tests/build_indexes.h"
#include "tests/scratch_dir.h"
#include "tests/test_files.h"

namespace lookix {
namespace {

TEST(CountReaderTest, ReadsNumbersAndCountersByTheTable) {
  const CountReader counts;
  EXPECT_EQ(counts.table_fault(), "");
  struct Case {
    const char* number;
    const char* counter;
    const char* counter_reading;  // alone, as MeCab gives it
    bool date;
    const char* read;
  };
  const Case cases[] = {
      // Days: the old numbers, the first of a month, twenty, and four.
      {"一", "日", "にち", true, "ついたち"},
      {"一", "日", "にち", false, "いちにち"},
      {"二", "日", "にち", false, "ふつか"},
      {"十", "日", "にち", true, "とおか"},
      {"二十", "日", "にち", true, "はつか"},
      {"二十四", "日", "にち", true, "にじゅうよっか"},
      {"十七", "日", "にち", true, "じゅうしちにち"},
      {"２０", "日", "にち", true, "はつか"},
      // People.
      {"一", "人", "にん", false, "ひとり"},
      {"二", "人", "にん", false, "ふたり"},
      {"四", "人", "にん", false, "よにん"},
      {"十一", "人", "にん", false, "じゅういちにん"},
      // h counters: small tsu and half-voiced after 1 6 8 10 100, voiced
      // after 3; minutes half-voiced after 3 and 4.
      {"一", "杯", "はい", false, "いっぱい"},
      {"三", "杯", "はい", false, "さんばい"},
      {"一", "本", "ほん", false, "いっぽん"},
      {"三", "本", "ほん", false, "さんぼん"},
      {"六", "本", "ほん", false, "ろっぽん"},
      {"八", "本", "ほん", false, "はっぽん"},
      {"二", "本", "ほん", false, "にほん"},
      {"一", "分", "ふん", false, "いっぷん"},
      {"四", "分", "ふん", false, "よんぷん"},
      {"十", "分", "ふん", false, "じゅっぷん"},
      {"五", "分", "ふん", false, "ごふん"},
      // k, s and t counters.
      {"六", "個", "こ", false, "ろっこ"},
      {"八", "冊", "さつ", false, "はっさつ"},
      {"六", "冊", "さつ", false, "ろくさつ"},
      {"三", "階", "かい", false, "さんがい"},
      // Months and hours.
      {"四", "月", "がつ", false, "しがつ"},
      {"七", "月", "がつ", false, "しちがつ"},
      {"九", "月", "がつ", false, "くがつ"},
      {"九", "時", "じ", false, "くじ"},
      // Within the number: 百 and 千 after 3, 6, 8; 兆 after 1, 8, 10.
      {"三百", "", "", false, "さんびゃく"},
      {"六百", "", "", false, "ろっぴゃく"},
      {"八千", "", "", false, "はっせん"},
      {"三千", "円", "えん", false, "さんぜんえん"},
      {"百十兆", "円", "えん", false, "ひゃくじゅっちょうえん"},
      {"一億二千万", "人", "にん", false, "いちおくにせんまんにん"},
      {"2024", "年", "ねん", false, "にせんにじゅうよねん"},
      {"二〇二四", "年", "ねん", false, "にせんにじゅうよねん"},
      {"百", "本", "ほん", false, "ひゃっぽん"},
      {"10万", "円", "えん", false, "じゅうまんえん"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(counts.Read(c.number, c.counter, c.counter_reading, c.date),
              c.read)
        << c.number << c.counter << (c.date ? " (a date)" : "");
  }
  // What is no number is not read.
  for (const char* no : {"", "本", "一x", "十十", "百千", "万億",
                         "九九九九九九九九九九九九九九九九九"}) {
    EXPECT_FALSE(counts.IsNumber(no)) << no;
    EXPECT_EQ(counts.Read(no, "本", "ほん", false), "") << no;
  }
}

TEST(HiraganaTest, KatakanaAsHiragana) {
  EXPECT_EQ(ToHiragana("ネコ"), "ねこ");
  EXPECT_EQ(ToHiragana("コーヒー"), "こーひー");
  EXPECT_EQ(ToHiragana("ヴァ猫a"), "ヴぁ猫a");
  EXPECT_TRUE(HoldsKanji("昔々"));
  EXPECT_TRUE(HoldsKanji("々"));
  EXPECT_FALSE(HoldsKanji("ねこネコ。"));
}

// The words of the dictionary of words and of names the sentences need.
const char* const kWords[] = {
    "私 [わたし] /(pn) I/(P)/",
    "は /(prt) topic marker particle/(P)/",
    "昨日 [きのう] /(n-adv) yesterday/(P)/",
    "友達 [ともだち] /(n) friend/(P)/",
    "と /(prt) and/(P)/",
    "映画 [えいが] /(n) movie/(P)/",
    "を /(prt) object marker/(P)/",
    "見る [みる] /(v1,vt) to see/(P)/",
    "に /(prt) at; in/(P)/",
    "行く [いく] /(v5k-s,vi) to go/(P)/",
    "猫 [ねこ] /(n) cat/(P)/",
    "猫 [ねこま] /(n) (arch) cat/",
    "食べる [たべる] /(v1,vt) to eat/(P)/",
    "勉強 [べんきょう] /(n,vs) study/(P)/",
    "来る [くる] /(vk,vi) to come/(P)/",
    "人 [ひと] /(n) person/(P)/",
    "人 [にん] /(ctr) counter for people/",
    "本 [ほん] /(n) book/(ctr) counter for long objects/(P)/",
    "今日 [きょう] /(n-t) today/(P)/",
    "今日 [こんにち] /(n-t) these days/",
    "暑い [あつい] /(adj-i) hot/(P)/",
    "中 [なか] /(n) inside/(P)/",
    "から /(prt) from/(P)/",
    "箱 [はこ] /(n) box/(P)/",
    "の /(prt) of/(P)/",
    "冊 [さつ] /(ctr) counter for books/",
    "さん /(suf) Mr; Mrs/(P)/",
};
const char* const kNames[] = {
    "田中 [たなか] /Tanaka (surn)/",
    "桃太郎 [ももたろう] /Momotarou (the Peach Boy)/",
};

class TextReaderTest : public InScratchDirTest {
 protected:
  void SetUp() override {
    InScratchDirTest::SetUp();
    std::filesystem::create_directories("words");
    std::filesystem::create_directories("names");
    testing_util::WriteFile(
        "words/EDICT",
        testing_util::Dictionary({std::begin(kWords), std::end(kWords)}));
    testing_util::WriteFile(
        "names/EDICT",
        testing_util::Dictionary({std::begin(kNames), std::end(kNames)}));
    for (const char* d : {"words", "names"}) {
      const std::string dir = d;
      testing_util::BuildIndexes(dir + "/EDICT", dir + "/GLOSIX.DIC",
                                 dir + "/KANTIX.DIC", console());
    }
    paths_.dictionaries = {Dictionary(DictionaryKind::kWords, "words"),
                           Dictionary(DictionaryKind::kNames, "names")};
  }

  static DictionaryPaths Dictionary(DictionaryKind kind, const std::string& d) {
    DictionaryPaths p;
    p.kind = kind;
    p.source = d + "/EDICT";
    p.parts = {
        PartPaths{d, {d + "/EDICT", d + "/GLOSIX.DIC", d + "/KANTIX.DIC"}}};
    return p;
  }

  // The words of `text` as the reader gives them: text[reading]=key(via),
  // apart by |; a name's key after ~ (always).
  std::string Read(const TextReader& reader, std::string_view text) {
    DictionarySet set(paths_);
    EXPECT_TRUE(set.OpenAll().ok());
    KindWordLines words(set, DictionaryKind::kWords, WordLines::Words::kMany);
    KindWordLines names(set, DictionaryKind::kNames, WordLines::Words::kMany);
    std::vector<TextWord> split;
    bool reader_failed = false;
    const base::Status s =
        reader.Cut(text, words, &names, &split, &reader_failed);
    if (!s.ok()) return "fails: " + s.message();
    std::string out;
    for (const TextWord& w : split) {
      if (!out.empty()) out += "|";
      out += w.text;
      if (HoldsKanji(w.text) && !w.reading.empty())
        out += "[" + w.reading + "]";
      if (w.name) {
        out += "~" + w.key;
      } else if (!w.key.empty() && w.key != w.text) {
        out += "=" + w.key;
      }
      for (std::size_t i = 0; i < w.via.size(); ++i)
        out += (i == 0 ? "(" : ", ") + w.via[i] +
               (i + 1 == w.via.size() ? ")" : "");
    }
    return out;
  }

  SetPaths paths_;
  Deinflector deinflector_;
};

TEST_F(TextReaderTest, CutsLinksAndReadsInContext) {
  const TextReader reader("", deinflector_);
  ASSERT_EQ(reader.LongestMatchWhy(), "")
      << "MeCab's dictionary (mecab-ipadic-utf8) is missing";
  struct Case {
    const char* text;
    const char* words;
  };
  const Case cases[] = {
      // A verb with its auxiliaries, linked to its dictionary form.
      {"私は昨日友達と映画を見に行きました。",
       "私[わたし]|は|昨日[きのう]|友達[ともだち]|と|映画[えいが]|を|見[み]="
       "見る|に|"
       "行きました[いきました]=行く(polite, past)|。"},
      // The reading in context, not a line's first: ねこ, not ねこま;
      // きました, not くました; きょう before は.
      {"猫が来ました", "猫[ねこ]|が|来ました[きました]=来る(polite, past)"},
      {"今日は暑い", "今日[きょう]|は|暑い[あつい]"},
      {"箱の中から", "箱[はこ]|の|中[なか]|から"},
      // A noun that takes する, with its endings.
      {"勉強しています",
       "勉強しています[べんきょうしています]=勉強(te-form, progressive, "
       "polite)"},
      // Numbers with their counters, read by the table, linked to the
      // counter where the dictionary lacks the whole.
      {"四月一日", "四月[しがつ]|一日[ついたち]"},
      {"二十日", "二十日[はつか]"},
      {"一人", "一人[ひとり]=人"},
      {"三冊", "三冊[さんさつ]=冊"},
      {"六本", "六本[ろっぽん]=本"},
      // Names whole, from the dictionary of names.
      {"田中さん", "田中[たなか]~田中|さん"},
      {"桃太郎", "桃太郎[ももたろう]~桃太郎"},
      // Blanks stay where they stood; what is no word stands alone.
      {" 猫 \n猫", " |猫[ねこ]| \n|猫[ねこ]"},
      {"猫😺", "猫[ねこ]|😺"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Read(reader, c.text), c.words) << c.text;
}

// A text is read within its bytes: one in a buffer of its own length, with
// no NUL after it (as a fuzzer or a part of a request hands it on), is read
// as its copy that ends in one, NULs inside it and all.
TEST_F(TextReaderTest, ReadsNoFurtherThanTheText) {
  const TextReader reader("", deinflector_);
  for (const std::string& text :
       {std::string("\xe9\xa3\x9f\0\0\0\v", 7), std::string("猫が来ました")}) {
    const std::unique_ptr<char[]> exact(new char[text.size()]);
    std::memcpy(exact.get(), text.data(), text.size());
    EXPECT_EQ(Read(reader, std::string_view(exact.get(), text.size())),
              Read(reader, text));
  }
}

TEST_F(TextReaderTest, WithoutMeCabsDictionaryTheLongestMatchAndWhy) {
  const TextReader reader("/nonexistent/mecab-dictionary", deinflector_);
  EXPECT_NE(reader.LongestMatchWhy(), "");
  // The dictionary's longest match, read by the first line ranked.
  EXPECT_EQ(Read(reader, "私は食べました"),
            "私[わたし]|は|食べました[たべました]=食べる(polite, past)");
  EXPECT_EQ(Read(reader, "猫😺"), "猫[ねこ]|😺");
}

}  // namespace
}  // namespace lookix
