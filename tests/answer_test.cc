// The one answer, against a small dictionary with both its indexes: the
// page of entries, ranked once; the sentence's words as their own member;
// the kanji of the query; the faults by their kinds.
#include "answer/answer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/coding.h"
#include "format/english_index.h"
#include "format/gloss_words.h"
#include "query/deinflect.h"
#include "tests/build_indexes.h"
#include "tests/scratch_dir.h"
#include "tests/test_files.h"
#include "text/encoding.h"

namespace lookix {
namespace {

const char* const kLines[] = {
    "珈琲 [コーヒー] /(n) coffee/",
    "コーヒー /(n) coffee/(P)/",
    "カフェ /(n) cafe/coffee shop/",
    "猫 [ねこ] /(n) cat/(P)/",
    "ネコ /(n) cat (colloquial)/",
    "が /(prt) indicates the subject/(P)/",
    "好き [すき] /(adj-na,n) liking/fondness/(P)/",
    "食べる [たべる] /(v1,vt) to eat/(P)/",
    "水 [みず] /(n) water/(P)/",
};

class AnswerTest : public InScratchDirTest {
 protected:
  void SetUp() override {
    InScratchDirTest::SetUp();
    std::vector<std::string> euc_lines;
    for (const char* line : kLines) {
      std::string euc, bad;
      ASSERT_TRUE(Utf8ToEucJp(line, &euc, &bad)) << line;
      euc_lines.push_back(euc + "\n");
    }
    std::sort(euc_lines.begin(), euc_lines.end());
    for (const std::string& line : euc_lines) dict_ += line;
    testing_util::WriteFile("EDICT", dict_);
    testing_util::BuildIndexes("EDICT", "GLOSIX.DIC", "KANTIX.DIC", console());
  }

  static SetPaths Paths() {
    return LoneDictionary({"EDICT", "GLOSIX.DIC", "KANTIX.DIC"});
  }

  // The headwords of each search's entries, the search's key first.
  static std::vector<std::vector<std::string>> Headwords(const Answer& a) {
    std::vector<std::vector<std::string>> out;
    for (const SearchAnswer& s : a.searches) {
      out.push_back({s.search.key});
      for (const Entry& e : s.entries) out.back().push_back(e.headword);
    }
    return out;
  }

  std::string dict_;
  const Deinflector deinflector_;
};

using Headlines = std::vector<std::vector<std::string>>;

// A page of a ranked search is the same page of the whole ranking, and the
// total counts every line found.
TEST_F(AnswerTest, PagesOfTheOneRanking) {
  DictionarySet set(Paths());
  ASSERT_TRUE(set.OpenAll().ok());
  const Answer all = AnswerQuery("coffee", {}, set);
  ASSERT_TRUE(all.fault.ok()) << all.fault.message();
  EXPECT_EQ(Headwords(all),
            (Headlines{{"coffee", "コーヒー", "珈琲", "カフェ"}}));
  for (std::size_t start = 0; start < 4; ++start) {
    AnswerOptions o;
    o.start = start;
    o.limit = 1;
    const Answer page = AnswerQuery("coffee", o, set);
    ASSERT_EQ(page.searches.size(), 1u);
    const SearchAnswer& s = page.searches[0];
    EXPECT_EQ(s.total, 3u);
    EXPECT_EQ(s.start, start);
    ASSERT_EQ(s.entries.size(), start < 3 ? 1u : 0u) << start;
    if (start < 3) {
      const Entry& want = all.searches[0].entries[start];
      EXPECT_EQ(s.entries[0].ref, want.ref) << start;
      EXPECT_EQ(s.entries[0].key, want.key) << start;
      EXPECT_EQ(s.entries[0].line, set.Line(want.ref)) << start;
    }
  }
  AnswerOptions in_order;
  in_order.ranked = false;
  EXPECT_EQ(Headwords(AnswerQuery("coffee", in_order, set)),
            (Headlines{{"coffee", "カフェ", "コーヒー", "珈琲"}}));
}

// What the ranking learnt of each line is handed on: how the query stands
// in it, whether it is common; and the answer keeps, when asked, only the
// lines that are the query itself.
TEST_F(AnswerTest, EntriesCarryWhatTheRankingLearnt) {
  DictionarySet set(Paths());
  ASSERT_TRUE(set.OpenAll().ok());
  const Answer a = AnswerQuery("coffee", {}, set);
  ASSERT_EQ(a.searches.size(), 1u);
  const std::vector<Entry>& e = a.searches[0].entries;
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].match, LineMatch::kWhole);
  EXPECT_TRUE(e[0].common);
  EXPECT_EQ(e[2].match, LineMatch::kPrefix);  // "coffee shop"
  EXPECT_FALSE(e[2].common);
  EXPECT_LT(e[0].key, e[1].key);
  EXPECT_LT(e[1].key, e[2].key);
  ASSERT_EQ(e[0].senses.size(), 1u);
  EXPECT_EQ(e[0].senses[0].labels, (std::vector<Label>{{"n", "noun"}}));
  AnswerOptions exact;
  exact.loosest = LineMatch::kWhole;
  const Answer whole = AnswerQuery("coffee", exact, set);
  EXPECT_EQ(Headwords(whole), (Headlines{{"coffee", "コーヒー", "珈琲"}}));
  EXPECT_EQ(whole.searches[0].total, 2u);
}

// A sentence's words are a member of their own, not a search; the
// searches of its words follow, each with the word as it stands.
TEST_F(AnswerTest, ASentenceGivesItsWords) {
  DictionarySet set(Paths());
  ASSERT_TRUE(set.OpenAll().ok());
  AnswerOptions o;
  o.deinflector = &deinflector_;
  o.deinflect = Extra::kAlways;
  o.split = Extra::kIfNothingFound;
  const Answer a = AnswerQuery("猫が好き", o, set);
  ASSERT_TRUE(a.fault.ok()) << a.fault.message();
  EXPECT_EQ(a.sentence, "猫が好き");
  std::vector<std::string> words;
  for (const TextWord& w : a.words) words.push_back(w.text);
  EXPECT_EQ(words, (std::vector<std::string>{"猫", "が", "好き"}));
  EXPECT_EQ(a.words_at, 1u);
  EXPECT_EQ(
      Headwords(a),
      (Headlines{{"猫が好き"}, {"猫", "猫"}, {"が", "が"}, {"好き", "好き"}}));
  for (const SearchAnswer& s : a.searches)
    EXPECT_NE(s.search.as, SearchKind::kSplit) << s.search.key;
  EXPECT_EQ(a.searches[1].word, "猫");

  // An inflected form says the word it inflects, and how.
  const Answer eaten = AnswerQuery("食べた", o, set);
  ASSERT_EQ(eaten.searches.size(), 2u);
  EXPECT_EQ(eaten.searches[1].search.as, SearchKind::kDeinflected);
  EXPECT_EQ(HowInflected(eaten.searches[1].search), "past of 食べる");
  EXPECT_TRUE(eaten.words.empty());
}

// Queries that are none, or that no line can hold, are told by kind; the
// page's lines alone, as a pipe wants them, are given without entries.
TEST_F(AnswerTest, QueriesThatAreNone) {
  DictionarySet set(Paths());
  ASSERT_TRUE(set.OpenAll().ok());
  struct Case {
    const char* query;
    base::Fault fault;
    const char* message;
  } const cases[] = {
      {" \t", base::Fault::kInvalid, "the query is empty"},
      {"\xff", base::Fault::kInvalid, "\"\xff\": the query is not UTF-8"},
      {"\xf0\x9f\x98\x80", base::Fault::kNone, ""},
  };
  for (const Case& c : cases) {
    const Answer a = AnswerQuery(c.query, {}, set);
    EXPECT_EQ(a.fault.fault(), c.fault) << c.query;
    EXPECT_EQ(a.fault.message(), c.message) << c.query;
  }
  const Answer emoji = AnswerQuery("\xf0\x9f\x98\x80", {}, set);
  ASSERT_EQ(emoji.searches.size(), 1u);
  EXPECT_EQ(emoji.searches[0].search.not_indexed,
            "the character \"\xf0\x9f\x98\x80\" has no EUC-JP form, so no "
            "dictionary line holds it");
  AnswerOptions lines;
  lines.detail = Detail::kLines;
  lines.limit = 1;
  const Answer a = AnswerQuery("cat", lines, set);
  ASSERT_EQ(a.searches.size(), 1u);
  EXPECT_TRUE(a.searches[0].entries.empty());
  EXPECT_EQ(a.searches[0].total, 2u);
  ASSERT_EQ(a.searches[0].page().size(), 1u);
  const Answer parsed = AnswerQuery("cat", {}, set);
  EXPECT_EQ(a.searches[0].page()[0], parsed.searches[0].entries[0].ref);
}

// Files changed under a look-up are outdated, a damaged index damaged: told
// by the answer, which front ends map to their own words.
TEST_F(AnswerTest, FaultsByTheirKinds) {
  {
    DictionarySet set(Paths());
    ASSERT_TRUE(set.OpenAll().ok());
    // A build puts a new dictionary in place under the open set.
    testing_util::WriteFile("EDICT.new", dict_);
    ASSERT_EQ(std::rename("EDICT.new", "EDICT"), 0);
    const Answer a = AnswerQuery("water", {}, set);
    EXPECT_EQ(a.fault.fault(), base::Fault::kOutdated) << a.fault.message();
    EXPECT_TRUE(a.searches.empty());
  }
  std::string english = testing_util::ReadFile("GLOSIX.DIC");
  const int water = format::WordHash("water", format::kEnglishBuckets);
  base::EncodeFixed32(
      reinterpret_cast<std::uint8_t*>(english.data()) + 4 * (water + 1),
      0xFFFF0000u + 39999);
  testing_util::WriteFile("GLOSIX.DIC", english);
  // Opened as a look-up opens them, by what it reads: the checks of every
  // file together would tell the damage before any look-up.
  DictionarySet set(Paths());
  const Answer a = AnswerQuery("water", {}, set);
  EXPECT_EQ(a.fault.fault(), base::Fault::kDamaged) << a.fault.message();
  ASSERT_EQ(std::remove("GLOSIX.DIC"), 0);
  DictionarySet gone(Paths());
  EXPECT_EQ(AnswerQuery("coffee", {}, gone).fault.fault(),
            base::Fault::kMissing);
}

// A look-up that would pass its budget of lines or bytes ends with that
// fault alone.
TEST_F(AnswerTest, ABudgetSpentEndsTheLookUp) {
  DictionarySet set(Paths());
  ASSERT_TRUE(set.OpenAll().ok());
  struct Case {
    WorkBudget budget;
    base::Fault fault;
  } const cases[] = {
      {{3, 0}, base::Fault::kNone},
      {{2, 0}, base::Fault::kTooMuchWork},
      {{0, 1000}, base::Fault::kNone},
      {{0, 40}, base::Fault::kTooMuchWork},
  };
  for (const Case& c : cases) {
    AnswerOptions o;
    o.budget = c.budget;
    const Answer a = AnswerQuery("coffee", o, set);
    EXPECT_EQ(a.fault.fault(), c.fault)
        << c.budget.lines << " " << c.budget.bytes;
    EXPECT_EQ(a.searches.empty(), c.fault != base::Fault::kNone);
  }
}

}  // namespace
}  // namespace lookix
