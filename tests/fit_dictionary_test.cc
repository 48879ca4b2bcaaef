/*
 * Checks how a dictionary is cut down to a byte limit. `PlanFit` decides which lines leave,
 * `KeptText` and `DroppedText` apply that plan to the same text, and `Report` puts it in words;
 * `PlanPrefix` makes a plan that simply cuts the end off. `LineClass` gives the order of leaving.
 * The first line, the lines marked `(P)` and at least one line for each first character must stay,
 * and the cases are built around these rules.
 */
#include "fit/fit_dictionary.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// First characters: two kanji and a kana.
const std::string kA = "\xb0\xa1";   // 亜
const std::string kB = "\xb0\xa2";   // 唖
const std::string kKa = "\xa4\xab";  // か

// The first line of each dictionary here, 14 bytes long. Its first character counts among the
// first characters too.
const std::string kHeader = "\xa1\xa1\xa1\xa9 /header/\n";

// Adds nothing between the lines, each of which brings its own line feed, so the sizes of the
// parts add up to the size of the whole and the limits below can be written as sums.
std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l;
  return out;
}

TEST(FitDictionaryTest, LeavesOutClassByClassLongestFirst) {
  const std::string arch = kA + " /an old word (arch)/\n";
  const std::string ik = kA + " /(iK) a spelling/\n";
  const std::string exp = kA + " /(exp) a saying/\n";
  const std::string other = kA + " /something/\n";
  // In the last class and longer than `other`, so it would leave before that line if `(P)` did not
  // hold it.
  const std::string common = kA + " /a very common word of great length/(P)/\n";
  // In the first class and longer than `arch`, yet it stays throughout as the only line that
  // begins with 唖.
  const std::string only_b = kB + " /(obs) the only line of its kanji/\n";
  const std::string kana = kKa + " /(rare) kana/\n";
  // 25 bytes against the 24 of `arch`, so it is the first to leave; `kana` is then the last line
  // of か and must stay.
  const std::string kana2 = kKa + " /(rare) kana, longer/\n";
  const std::string tie1 = kKa + " /tie one/\n";
  const std::string tie2 = kKa + " /tie two/\n";
  const std::string no_lf = kA + " /last/";
  const std::string no_lf_exp = kA + " /last (exp)/";
  // The length is given because the literal would otherwise end at its NUL.
  const std::string nul_cr = kA + std::string(" /a\0b\r/\n", 8);
  const std::string half = "\xb0\n";
  const std::string long_line = kA + std::string(1200, 'x') + "\n";
  const std::vector<std::string> all = {kHeader, arch,   ik,   exp,  other,
                                        common,  only_b, kana, kana2};
  const std::string dict = Join(all);

  struct Case {
    const char* name;
    std::string in;
    std::size_t limit;
    std::string out;
    // Indexed by what `LineClass` returns, from 0, while the case names count the classes from 1.
    std::array<std::size_t, fit::kClasses> dropped;  // lines per class
  };
  const std::size_t n = dict.size();
  // Limits one byte below a sum force one more line out. In the second cut, `arch` and `kana2`
  // free 49 bytes where 50 are needed; `kana` and `only_b` are held by their first characters, so
  // the next class gives up `ik`. The cut after it needs 91 bytes, the four marked lines free 90,
  // and `other` leaves as well.
  const Case cases[] = {
      {"fits already", dict, n, dict, {0, 0, 0, 0}},
      {"one byte over: the longest line that may leave",
       dict,
       n - 1,
       Join({kHeader, arch, ik, exp, other, common, only_b, kana}),
       {1, 0, 0, 0}},
      {"all of class 1 but the last line of a first character",
       dict,
       n - arch.size() - kana2.size() - 1,
       Join({kHeader, exp, other, common, only_b, kana}),
       {2, 1, 0, 0}},
      {"class 3, then the other lines",
       dict,
       n - arch.size() - kana2.size() - ik.size() - exp.size() - 1,
       Join({kHeader, common, only_b, kana}),
       {2, 1, 1, 1}},
      {"of equal lengths the earlier leaves first",
       Join({kHeader, tie1, tie2}),
       kHeader.size() + tie1.size(),
       Join({kHeader, tie2}),
       {0, 0, 0, 1}},
      {"a last line without a line feed keeps its bytes",
       Join({kHeader, exp, no_lf}),
       kHeader.size() + no_lf.size(),
       Join({kHeader, no_lf}),
       {0, 0, 1, 0}},
      {"a last line without a line feed can leave",
       Join({kHeader, other, no_lf_exp}),
       kHeader.size() + other.size(),
       Join({kHeader, other}),
       {0, 0, 1, 0}},
      {"any bytes: NULs, carriage returns, half characters",
       Join({kHeader, nul_cr, half, long_line}),
       kHeader.size() + nul_cr.size() + half.size(),
       Join({kHeader, nul_cr, half}),
       {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    fit::FitPlan plan = fit::PlanFit(c.in, c.limit);
    EXPECT_TRUE(plan.fits) << c.name;
    EXPECT_EQ(fit::KeptText(c.in, plan), c.out) << c.name;
    EXPECT_EQ(plan.out_bytes, c.out.size()) << c.name;
    EXPECT_EQ(plan.dropped_lines, c.dropped) << c.name;
    // Holds for each case because a line that is the last of its first character is not dropped,
    // whatever its class.
    EXPECT_EQ(plan.first_characters_kept, plan.first_characters) << c.name;
    // The kept and the dropped lines are the dictionary, split.
    EXPECT_EQ(
        fit::KeptText(c.in, plan).size() + fit::DroppedText(c.in, plan).size(),
        c.in.size())
        << c.name;
  }
}

TEST(FitDictionaryTest, ReportsWhatItDid) {
  // With the header's 14 bytes and the 9 of the common line this makes 37, one more than the
  // limit. The rare line is the only one that can leave, since the common line already keeps 亜,
  // and 23 bytes remain.
  const std::string rare = kA + " /(rare) x/\n";  // 14 bytes
  const std::string dict = Join({kHeader, kA + " /(P)/\n", rare});
  fit::FitPlan plan = fit::PlanFit(dict, dict.size() - 1);
  EXPECT_EQ(fit::DroppedText(dict, plan), rare);
  EXPECT_EQ(fit::Report(plan, "IN", dict.size() - 1),
            "fit-dictionary: IN: 37 bytes in 3 lines, more than 36\n"
            "  left out 1 lines (14 bytes):\n"
            "    archaic, obsolete, obscure or rare:        1 lines        14 "
            "bytes\n"
            "    irregular or outdated spellings:           0 lines         0 "
            "bytes\n"
            "    expressions, idioms, proverbs, yoji:       0 lines         0 "
            "bytes\n"
            "    other lines:                               0 lines         0 "
            "bytes\n"
            "  kept 2 lines, 23 bytes\n"
            "  kept every common word (1 lines marked (P)) and every first "
            "character (2)\n");

  // The limit is inclusive: a dictionary of exactly that size is left whole.
  plan = fit::PlanFit(dict, dict.size());
  EXPECT_EQ(fit::Report(plan, "IN", dict.size()),
            "fit-dictionary: IN fits already (37 bytes, 3 lines): copied as "
            "it is\n");
}

TEST(FitDictionaryTest, RefusesWhatCannotFit) {
  // The header, a common word and the one line of a second kanji must stay.
  const std::string common = kA + " /common/(P)/\n";
  const std::string only = kB + " /(arch) alone/\n";
  const std::string dict = Join({kHeader, common, kA + " /other/\n", only});
  // 14 + 16 + 18 = 48 bytes. The common line also serves as the line for 亜, so `/other/` is not
  // needed.
  const std::size_t must = kHeader.size() + common.size() + only.size();
  fit::FitPlan plan = fit::PlanFit(dict, must - 5);
  EXPECT_FALSE(plan.fits);
  // A plan that fails still gives the smallest size it could reach, from which the report works
  // out the 5 bytes too many.
  EXPECT_EQ(plan.out_bytes, must);
  EXPECT_EQ(fit::Report(plan, "IN", must - 5),
            "fit-dictionary: IN cannot fit in 43 bytes: its first line, its 1 "
            "common words and a line for each of its 3 first characters come "
            "to 48 bytes, 5 too many\n");
  // At exactly 48 bytes the plan succeeds, by leaving out `/other/` alone.
  EXPECT_TRUE(fit::PlanFit(dict, must).fits);
}

TEST(FitDictionaryTest, PrefixCutsAtTheLastLineFeedWithinTheLimit) {
  struct Case {
    const char* name;
    std::string in;
    std::size_t limit;
    std::string out;
  };
  // A text within the limit stays whole even without a final line feed. Otherwise the cut falls
  // after the last line feed that fits: of the 9 bytes of "ab\ncd\nef\n" a limit of 8 keeps 6.
  // Unlike `PlanFit`, this may drop the first line, and the result is then empty.
  const Case cases[] = {
      {"fits", "ab\ncd", 5, "ab\ncd"},
      {"over by the last line", "ab\ncd\nef\n", 8, "ab\ncd\n"},
      {"exactly at a line feed", "ab\ncd\nef\n", 6, "ab\ncd\n"},
      {"a first line longer than the limit", "abcdef\nx\n", 4, ""},
      {"empty", "", 4, ""},
  };
  for (const Case& c : cases) {
    fit::FitPlan plan = fit::PlanPrefix(c.in, c.limit);
    EXPECT_EQ(fit::KeptText(c.in, plan), c.out) << c.name;
    EXPECT_EQ(fit::KeptText(c.in, plan) + fit::DroppedText(c.in, plan), c.in)
        << c.name;
  }
}

TEST(FitDictionaryTest, LineClasses) {
  struct Case {
    std::string line;
    int klass;
  };
  // Where marks of several classes meet, the lowest number wins, as `(exp) (obs)` gives 0. A mark
  // counts only in parentheses, so the bare word "rare" leaves a line in class 3, and so does
  // `(idiom)`, which is not among the marks. The lone "(" is a label left open at the very end of
  // the line.
  const Case cases[] = {
      {"x /(n) (arch) word/\n", 0},
      {"x /(obsc) word/\n", 0},
      {"x /(exp) (obs)/\n", 0},
      {"x /(ok) word/\n", 1},
      {"x /(io)/\n", 1},
      {"x /(yoji)/\n", 2},
      {"x /(proverb)/\n", 2},
      {"x /(idiom)/\n", 3},
      {"x /(n) word/\n", 3},
      {"x /rare (P)/\n", 3},
      {"(", 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fit::LineClass(c.line), c.klass) << c.line;
}

}  // namespace
