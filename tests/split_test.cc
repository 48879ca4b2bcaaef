// A text cut into the dictionary's words by the longest match, as the
// reader of texts cuts it without MeCab's dictionary: a table of texts
// over a set of words and names of our own.
#include "query/split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "query/deinflect.h"
#include "reader/dictionary_set.h"
#include "reader/word_lines.h"
#include "tests/build_indexes.h"
#include "tests/scratch_dir.h"
#include "tests/test_files.h"
#include "text/encoding.h"

namespace lookix {
namespace {

const char* const kWords[] = {
    "私 [わたし] /(pn) I/(P)/",          "は /(prt) topic marker/(P)/",
    "猫 [ねこ] /(n) cat/(P)/",           "が /(prt) subject marker/(P)/",
    "好き [すき] /(adj-na) liking/(P)/", "食べる [たべる] /(v1,vt) to eat/(P)/",
    "東京 [とうきょう] /(n) Tokyo/(P)/", "駅 [えき] /(n) station/(P)/",
    "さん /(suf) Mr./Ms./(P)/",
};
const char* const kNames[] = {
    "田中 [たなか] /Tanaka (s)/",
    "東京駅 [とうきょうえき] /Tokyo Station (st)/",
};

class SplitTest : public InScratchDirTest {
 protected:
  void SetUp() override {
    InScratchDirTest::SetUp();
    set_.folder = "./";
    Part(DictionaryKind::kWords, "words", kWords, std::size(kWords));
    Part(DictionaryKind::kNames, "names", kNames, std::size(kNames));
  }

  // A dictionary of `lines` (UTF-8), with its indexes, as the part
  // `name` of the set.
  void Part(DictionaryKind kind, const std::string& name,
            const char* const* lines, std::size_t n) {
    std::vector<std::string> euc;
    for (std::size_t i = 0; i < n; ++i) {
      std::string e, bad;
      ASSERT_TRUE(Utf8ToEucJp(lines[i], &e, &bad)) << lines[i];
      euc.push_back(e + "\n");
    }
    std::sort(euc.begin(), euc.end());
    std::string dict;
    for (const std::string& l : euc) dict += l;
    const FilePaths files{name + ".EDICT", name + ".GLOSIX", name + ".KANTIX"};
    testing_util::WriteFile(files.dictionary, dict);
    testing_util::BuildIndexes(files.dictionary, files.english, files.japanese,
                               console());
    set_.dictionaries.push_back({kind, files.dictionary, {{name, files}}});
  }

  // The words of `text` (UTF-8), "text" or "text=key (via)" each.
  std::vector<std::string> Split(const std::string& text, bool names) {
    DictionarySet set(set_);
    KindWordLines words(set, DictionaryKind::kWords, WordLines::Words::kMany);
    KindWordLines name_lines(set, DictionaryKind::kNames,
                             WordLines::Words::kMany);
    EXPECT_TRUE(words.status().ok()) << words.status().message();
    std::string euc, bad;
    EXPECT_TRUE(Utf8ToEucJp(text, &euc, &bad)) << text;
    std::vector<TextWord> split;
    const base::Status s = SplitText(euc, deinflector_, words,
                                     names ? &name_lines : nullptr, &split);
    if (!s.ok()) return {"fails: " + s.message()};
    std::vector<std::string> out;
    for (const TextWord& w : split) {
      std::string one = w.text;
      if (!w.key.empty() && w.key != w.text) one += "=" + w.key;
      for (const std::string& v : w.via) one += " (" + v + ")";
      if (w.name) one += " [name]";
      out.push_back(one);
    }
    return out;
  }

  SetPaths set_;
  const Deinflector deinflector_;
};

TEST_F(SplitTest, TheLongestWordFromEachPlace) {
  struct Case {
    const char* text;
    bool names;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"私は猫が好き", true, {"私", "は", "猫", "が", "好き"}},
      // An inflected word stands whole, read as its dictionary form.
      {"猫が食べました",
       true,
       {"猫", "が", "食べました=食べる (polite) (past)"}},
      // A longer name wins over the words it holds; a name the words lack
      // is found among the names.
      {"東京駅", true, {"東京駅 [name]"}},
      {"東京駅", false, {"東京", "駅"}},
      {"田中さん", true, {"田中 [name]", "さん"}},
      // What begins no word stands as it is, a character at a time.
      {"田中さん", false, {"田", "中", "さん"}},
      {"猫、猫", true, {"猫", "、", "猫"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Split(c.text, c.names), c.words) << c.text;
}

}  // namespace
}  // namespace lookix
