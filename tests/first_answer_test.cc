// The word meant first: tables of queries as learners type them and the
// first answers they must get, through the one answer, on a set of a words
// and a names dictionary holding the lines that mislead: names whose
// glosses are romanisations, readings marked (uk) or (fem), particles, a
// rare gloss that spells romaji, inflected forms that are words too.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "answer/answer.h"
#include "query/deinflect.h"
#include "reader/dictionary_set.h"
#include "tests/build_indexes.h"
#include "tests/scratch_dir.h"
#include "tests/test_files.h"

namespace lookix {
namespace {

const std::vector<std::string> kWords = {
    "犬 [いぬ] /(n) dog/(P)/",
    "柴犬 [しばいぬ] /(n) Shiba Inu (dog breed)/",
    "はい /(int) (1) (pol) yes/(int) (2) understood/(P)/",
    "灰 [はい] /(n) ash/(P)/",
    "ハイ /(adj-na) (1) high/(n) (2) high spirits/(P)/",
    "帰国セール [きこくセール] /(n) sale before going home/sayonara sale/",
    "さよなら /(int) goodbye/(P)/",
    "学校 [がっこう] /(n) school/(P)/",
    "がっこ /(n) (thb:) pickled vegetables/",
    "東京 [とうきょう] /(n) Tokyo/(P)/",
    "公費 [こうひ] /(n) public expense/(P)/",
    "珈琲 [コーヒー] /(ateji) (n) (uk) coffee/",
    "今日は [こんにちは] /(int) (uk) hello/(P)/",
    "今日わ [こんにちわ] /(int) (col) (uk) hello/(P)/",
    "酒 [さけ] /(n) sake/alcohol/(P)/",
    "鮭 [さけ] /(n) salmon/(P)/",
    "私 [あたし] /(pn) (fem) (uk) I/me/(P)/",
    "私 [わたし] /(pn) I/me/(P)/",
    "私 [わたくし] /(pn) I (formal)/",
    "派 [は] /(n,n-suf) (1) clique/(2) faction/(P)/",
    "は /(prt) topic marker particle/(P)/",
    "歯 [は] /(n) tooth/(P)/",
    "見る [みる] /(v1,vt) to see/(P)/",
    "見た目 [みため] /(n) appearance/(P)/",
    "来る [くる] /(vk,vi) (1) to come/(2) to approach/(P)/",
    "来たる [きたる] /(adj-pn) next/",
    "着る [きる] /(v1,vt) to wear/(P)/",
    "北 [きた] /(n) north/(P)/",
    "北風 [きたかぜ] /(n) north wind/(P)/",
    "行く [いく] /(v5k-s,vi) (1) to go/(2) to proceed/(P)/",
    "行ったり来たり [いったりきたり] /(exp,vs) going to and fro/(P)/",
    "下 [した] /(n) below/(P)/",
    "舌 [した] /(n) tongue/(P)/",
    "為る [する] /(vs-i) (uk) to do/(P)/",
    "下着 [したぎ] /(n) underwear/(P)/",
};

const std::vector<std::string> kNames = {
    "犬 [いぬ] /(s) Inu/",
    "イヌ /(f) Inu/",
    "灰 [はい] /(s) Hai/",
    "郁 [いく] /(f) Iku/",
    "花 [はな] /(f) Hana/",
    "新宿 [あらじゅく] /(p) Arajuku/",
    "新宿 [しんじゅく] /(p,s) Shinjuku/",
    "新宿駅 [しんじゅくえき] /(st) Shinjuku Station/",
    "新宿区 [しんじゅくく] /(p) Shinjuku ward/",
    "一太 [いった] /(g) Itta/",
};

class FirstAnswerTest : public InScratchDirTest {
 protected:
  void SetUp() override {
    InScratchDirTest::SetUp();
    for (const auto& [kind, lines] :
         {std::pair("words", &kWords), std::pair("names", &kNames)}) {
      const std::string part = Path(std::string(kind) + "/1/");
      std::filesystem::create_directories(part);
      testing_util::WriteFile(part + "EDICT", testing_util::Dictionary(*lines));
      testing_util::BuildIndexes(part + "EDICT", part + "GLOSIX.DIC",
                                 part + "KANTIX.DIC", console());
    }
    testing_util::WriteFile(Path("SET"), "words w words/1\nnames n names/1\n");
    SetPaths paths;
    ASSERT_TRUE(ReadSet(dir_, &paths).ok());
    set_ = std::make_unique<DictionarySet>(paths);
  }

  // The first `n` entries of the answer, search after search, as
  // "headword [reading]", a name's after "names: ".
  std::vector<std::string> First(const std::string& query, Romaji romaji,
                                 std::size_t n) {
    AnswerOptions o;
    o.romaji = romaji;
    o.deinflector = &deinflector_;
    o.deinflect = Extra::kAlways;
    o.split = Extra::kIfNothingFound;
    const Answer a = AnswerQuery(query, o, *set_);
    EXPECT_TRUE(a.fault.ok()) << query << ": " << a.fault.message();
    std::vector<std::string> out;
    for (const SearchAnswer& s : a.searches) {
      for (const Entry& e : s.entries) {
        if (out.size() == n) return out;
        std::string text =
            e.dictionary == DictionaryKind::kNames ? "names: " : "";
        text += e.headword;
        if (!e.reading.empty()) text += " [" + e.reading + "]";
        out.push_back(text);
      }
    }
    return out;
  }

  const Deinflector deinflector_;
  std::unique_ptr<DictionarySet> set_;
};

// The first answer, on the command line (romaji unless English) as on the
// page (romaji too).
TEST_F(FirstAnswerTest, TheWordMeantFirst) {
  const struct {
    const char* query;
    const char* first;
  } cases[] = {
      // Romaji decided by the words' English, never names' romanisations;
      // its kana first where it is a word and the English only a name.
      {"inu", "犬 [いぬ]"},
      {"hai", "はい"},  // a polite word is no word out of the way
      {"iku", "行く [いく]"},
      {"hana", "names: 花 [はな]"},  // names answer through their kana
      // A rare gloss ("sayonara sale") yields to a common kana word; a
      // common one does not.
      {"sayonara", "さよなら"},
      {"sake", "酒 [さけ]"},
      // Vowels long or short alike, the common word first; は read わ.
      {"gakko", "学校 [がっこう]"},
      {"tokyo", "東京 [とうきょう]"},
      {"konnichiwa", "今日は [こんにちは]"},
      // A long vowel typed is meant: the line as typed before a common one
      // that has it only loosely.
      {"koohii", "珈琲 [コーヒー]"},
      {"kōhī", "珈琲 [コーヒー]"},
      // The usual reading first: (fem) and (uk) in kanji below plain; a
      // particle for one kana; the reading a place's compounds keep.
      {"私", "私 [わたし]"},
      {"は", "は"},
      {"新宿", "names: 新宿 [しんじゅく]"},
      // An inflected form that is no common word: its verb first.
      {"見た", "見る [みる]"},
      {"来た", "来る [くる]"},
      {"行った", "行く [いく]"},
      {"いった", "行く [いく]"},
      // English as before.
      {"dog", "犬 [いぬ]"},
  };
  for (const auto& c : cases) {
    for (const Romaji romaji : {Romaji::kUnlessEnglish, Romaji::kAlso}) {
      const std::vector<std::string> first = First(c.query, romaji, 1);
      ASSERT_EQ(first.size(), 1u) << c.query;
      EXPECT_EQ(first[0], c.first)
          << c.query << (romaji == Romaji::kAlso ? " (page)" : "");
    }
  }
}

// A form that is a common word itself keeps its word first, and its verb
// follows among the first three answers, before what only begins with it.
TEST_F(FirstAnswerTest, AFormThatIsAWordTooThenItsVerb) {
  using Entries = std::vector<std::string>;
  EXPECT_EQ(First("きた", Romaji::kNever, 3),
            (Entries{"北 [きた]", "来る [くる]", "着る [きる]"}));
  EXPECT_EQ(
      First("した", Romaji::kNever, 4),
      (Entries{"下 [した]", "舌 [した]", "為る [する]", "下着 [したぎ]"}));
}

// The readings of a headword, all common: the plain one first, those
// marked for a register below it.
TEST_F(FirstAnswerTest, ReadingsOfOneHeadword) {
  EXPECT_EQ(First("私", Romaji::kNever, 3),
            (std::vector<std::string>{"私 [わたし]", "私 [あたし]",
                                      "私 [わたくし]"}));
  EXPECT_EQ(First("は", Romaji::kNever, 2),
            (std::vector<std::string>{"は", "派 [は]"}));
}

}  // namespace
}  // namespace lookix
