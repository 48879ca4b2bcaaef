/*
 * Checks word and kana look-ups against a dictionary of eight short lines held in memory. The
 * fixture writes that dictionary to disk, has both indexes built from it and reads them back as
 * bytes, which the tests wrap in index objects and pass to the look-ups together with the
 * dictionary text. Expected hits are byte offsets of lines, computed from the same array the
 * dictionary is joined from, so the two cannot drift apart. The last test cuts or alters those
 * bytes and compares the exact error messages.
 */
#include "reader/lookup.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/coding.h"
#include "base/console.h"
#include "format/gloss_words.h"
#include "reader/index_files.h"
#include "tests/build_indexes.h"
#include "tests/scratch_dir.h"
#include "tests/test_files.h"

namespace lookix {
namespace {

// EUC-JP of the fixture's characters.
const std::string kMizu = "\xbf\xe5", kUmi = "\xb3\xa4", kHi = "\xc6\xfc",
                  kHon = "\xcb\xdc", kNe = "\xa4\xcd", kKo = "\xa4\xb3",
                  kKataNe = "\xa5\xcd", kKataKo = "\xa5\xb3";

// The dictionary of the look-ups, ordered by headword as EDICT is.
const std::string kLines[] = {
    kMizu + " [\xa4\xdf\xa4\xba] /(n) water/\n",
    kUmi + " [\xa4\xa6\xa4\xdf] /(n) sea water/\n",
    kHi + " [\xa4\xd2] /(n) sun/day/\n",
    kHi + kHon + " [\xa4\xcb\xa4\xdb\xa4\xf3] /Japan/\n",
    kHon + " [\xa4\xdb\xa4\xf3] /(n) book/\n",
    kNe + kKo + " /(n) cat/\n",
    kKataNe + kKataKo + " /(n) cat (kata)/\n",
    "water /not a line of the index/\n",
};
// Must stay below kLines, and kLines below the characters it uses: objects of one source file are
// initialised in the order they are written.
const std::string kDict = [] {
  std::string d;
  for (const std::string& line : kLines) d += line;
  return d;
}();

// Where line i begins.
std::uint32_t At(std::size_t i) {
  std::size_t at = 0;
  for (std::size_t j = 0; j < i; ++j) at += kLines[j].size();
  return static_cast<std::uint32_t>(at);
}

// Both indexes of kDict, as the builders write them, read as bytes.
class LookupTest : public InScratchDirTest {
 protected:
  // The order matters: the builder reads EDICT by name, so it has to be written first, and the
  // index files exist only after the build. Tests that need a broken index alter a copy of these
  // strings.
  void SetUp() override {
    InScratchDirTest::SetUp();
    testing_util::WriteFile("EDICT", kDict);
    testing_util::BuildIndexes("EDICT", "E.DIC", "J.DIC", console());
    english_ = testing_util::ReadFile("E.DIC");
    japanese_ = testing_util::ReadFile("J.DIC");
  }
  std::string english_, japanese_;
};

TEST_F(LookupTest, EnglishWordsAsTheIndexCutsThem) {
  struct Case {
    std::string word;
    std::vector<std::uint32_t> offsets;
    std::string not_indexed;
  };
  // The last line of kDict has "water" only as its headword, outside the slashes, so neither water
  // case expects it. An empty reason with no offsets, as for "zebra", means the word could be
  // indexed but no line has it; a refused word gives a reason, and the status is still ok.
  const Case cases[] = {
      {"water", {At(0), At(1)}, ""},
      {"WaTeR", {At(0), At(1)}, ""},
      {"sun", {At(2)}, ""},
      {"wat", {}, ""},  // a part of a word is not the word
      {"japan", {At(3)}, ""},
      {"zebra", {}, ""},
      {"the", {}, "it is one of the words that are never indexed"},
      {"ox", {}, "words of fewer than 3 letters are not indexed"},
      {"don't", {}, "only words of the letters a to z are indexed"},
  };
  const EnglishIndex index(english_, "E.DIC");
  for (const Case& c : cases) {
    LookupResult r;
    ASSERT_TRUE(LookUpEnglish(c.word, kDict, index, &r).ok()) << c.word;
    EXPECT_EQ(r.offsets, c.offsets) << c.word;
    EXPECT_EQ(r.not_indexed, c.not_indexed) << c.word;
  }
}

// A bucket holds every word of its hash: a word that shares "book"'s finds
// none of the lines listed there.
TEST_F(LookupTest, AWordOfAnotherWordsBucketFindsNothing) {
  const int book = format::WordHash("book", format::kEnglishBuckets);
  std::string other;
  for (char a = 'a'; a <= 'z' && other.empty(); ++a)
    for (char b = 'a'; b <= 'z' && other.empty(); ++b)
      for (char c = 'a'; c <= 'z' && other.empty(); ++c)
        for (char d = 'a'; d <= 'z' && other.empty(); ++d) {
          // Tries aaaa, aaab and so on; each loop also tests `other`, so the first match ends all
          // four.
          const std::string w = {a, b, c, d};
          if (w != "book" &&
              format::WordHash(w, format::kEnglishBuckets) == book)
            other = w;
        }
  ASSERT_FALSE(other.empty());
  const EnglishIndex index(english_, "E.DIC");
  std::vector<std::uint32_t> listed;
  ASSERT_TRUE(index.Bucket(book, &listed).ok());
  // Shows that the bucket does hold a line, so the empty result below comes from rejecting that
  // line, not from an empty list.
  EXPECT_EQ(listed, std::vector<std::uint32_t>{At(4)});
  LookupResult r;
  ASSERT_TRUE(LookUpEnglish(other, kDict, index, &r).ok());
  EXPECT_TRUE(r.offsets.empty()) << other;
}

TEST_F(LookupTest, JapaneseByKanjiAndKana) {
  struct Case {
    const char* name;
    std::string query;
    bool contains;
    std::vector<std::uint32_t> offsets;
  };
  const Case cases[] = {
      {"a kanji begins two headwords", kHi, false, {At(2), At(3)}},
      {"a compound", kHi + kHon, false, {At(3)}},
      {"a kanji within a headword", kHon, true, {At(3), At(4)}},
      {"only where it begins", kHon, false, {At(4)}},
      {"hiragana finds katakana", kNe + kKo, false, {At(5), At(6)}},
      {"katakana finds hiragana", kKataNe, false, {At(5), At(6)}},
      {"a reading", "\xa4\xdb\xa4\xf3", false, {At(4)}},
      {"a kana no headword or reading begins with", "\xa4\xa2", false, {}},
  };
  const JapaneseIndex index(japanese_, "J.DIC");
  for (const Case& c : cases) {
    LookupResult r;
    ASSERT_TRUE(
        LookUpJapanese(c.query, {c.contains, false}, kDict, index, &r).ok())
        << c.name;
    EXPECT_EQ(r.offsets, c.offsets) << c.name;
    EXPECT_TRUE(r.not_indexed.empty()) << c.name;
  }
  // The heads a server keeps serve every search of their group, each with
  // the lines of its own query, whichever came first and on any thread.
  const KanaHeads heads(kDict, index);
  std::vector<std::thread> threads;
  // Even threads take the cases forwards and odd ones backwards, so different queries can be the
  // first to reach a group; the second round asks again once the thread has been through them all.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
          const Case& c = cases[t % 2 == 0 ? i : std::size(cases) - 1 - i];
          LookupResult r;
          EXPECT_TRUE(
              LookUpJapanese(c.query, {c.contains, false}, heads, &r).ok());
          EXPECT_EQ(r.offsets, c.offsets) << c.name << ", kept heads";
        }
      }
    });
  }
  // The threads hold `cases` and `heads` by reference, so they must end before either goes out of
  // scope.
  for (std::thread& t : threads) t.join();
  LookupResult r;
  // A query of punctuation, the Japanese full stop: the call succeeds and the reason is in
  // not_indexed.
  ASSERT_TRUE(LookUpJapanese("\xa1\xa3", {}, kDict, index, &r).ok());
  EXPECT_EQ(r.not_indexed,
            "no index covers words that begin with this character");
}

// Files that do not fit the dictionary or their layout are errors that say
// which file and why, never reads outside them.
TEST_F(LookupTest, IndexesThatDoNotFit) {
  LookupResult r;
  // Offset 0 still lies within the ten bytes, so the error names the next one listed, At(1), which
  // is 22.
  const std::string short_dict = kDict.substr(0, 10);  // inside line 0
  EXPECT_EQ(
      LookUpEnglish("water", short_dict, EnglishIndex(english_, "E.DIC"), &r)
          .message(),
      "E.DIC: lists offset " + std::to_string(At(1)) +
          ", past the end of the dictionary (10 bytes): the index was "
          "not built from it");
  std::string damaged = english_;
  const int water = format::WordHash("water", format::kEnglishBuckets);
  // A list runs from its own table entry to the next, four bytes each, so overwriting entry water
  // + 1 puts the end of water's list far past the file.
  base::EncodeFixed32(
      reinterpret_cast<std::uint8_t*>(damaged.data()) + 4 * (water + 1),
      0xFFFF0000u + 39999);
  EXPECT_EQ(LookUpEnglish("water", kDict, EnglishIndex(damaged, "E.DIC"), &r)
                .message(),
            "E.DIC: damaged: table entries " + std::to_string(water) +
                " and " + std::to_string(water + 1) + " do not bound a list");
  EXPECT_EQ(EnglishIndex::Check(japanese_, "J.DIC").message(),
            "J.DIC: not an English index: its table does not begin "
            "with the offset 40000");
  EXPECT_EQ(JapaneseIndex::Check(japanese_.substr(0, 100), "J.DIC").message(),
            "J.DIC: too short for a Japanese index: 100 bytes, its "
            "table alone is 26000");
  EXPECT_TRUE(EnglishIndex::Check(english_, "E.DIC").ok());
  // A kana run past the end fails every search of its group, the first,
  // which reads the heads, and those after it.
  const std::string no_kana = kDict.substr(0, At(5));
  const JapaneseIndex japanese(japanese_, "J.DIC");
  const KanaHeads heads(no_kana, japanese);
  for (int search = 0; search < 2; ++search) {
    EXPECT_EQ(LookUpJapanese(kNe, {}, heads, &r).message(),
              "J.DIC: lists offset " + std::to_string(At(5)) +
                  ", past the end of the dictionary (" + std::to_string(At(5)) +
                  " bytes): the index was not built from it")
        << "search " << search;
  }
}

}  // namespace
}  // namespace lookix
