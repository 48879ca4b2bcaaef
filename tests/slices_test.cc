/*
 * Checks how a text is cut into slices for several threads: each cut falls on a line start, and
 * neighbouring slices meet without gap or overlap. The slices are reduced to a list of cut
 * positions, which a table compares for texts of known line lengths. The last test goes through
 * the builder's own slices, which are built only when there are two or more.
 */
#include "base/slices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/slice_scan.h"

namespace base {
namespace {

// Where each slice begins, and the text's size last.
std::vector<std::size_t> Cuts(const std::vector<LineSlice>& slices) {
  std::vector<std::size_t> cuts;
  for (const LineSlice& s : slices) cuts.push_back(s.begin);
  if (!slices.empty()) cuts.push_back(slices.back().end);
  return cuts;
}

// An even cut moves on to the next line start unless it is on one: 40 bytes for 3 threads would be
// cut at 13 and 26, which become 20 and 30. In the long line's case the cuts at 20, 40 and 60 all
// move to 70 and count once.
TEST(LineSlicesTest, CutsAtLineStartsIntoSlicesOfTheLeastSize) {
  struct Case {
    const char* name;
    std::string text;
    int threads;
    std::size_t least;
    std::vector<std::size_t> cuts;
  };
  const std::string ten = "123456789\n";  // lines of 10 bytes
  const Case cases[] = {
      {"empty", "", 4, 1, {}},
      {"too small for two", ten + ten, 4, 15, {0, 20}},
      {"one thread", ten + ten + ten, 1, 1, {0, 30}},
      {"a cut on a line start stays", ten + ten + ten + ten, 2, 1, {0, 20, 40}},
      {"a cut inside a line moves past its line feed",
       ten + ten + ten,
       2,
       1,
       {0, 20, 30}},
      {"as many slices as threads, no more",
       ten + ten + ten + ten,
       3,
       1,
       {0, 20, 30, 40}},
      {"fewer when the least size says so",
       ten + ten + ten + ten,
       8,
       20,
       {0, 20, 40}},
      {"no line feed past the cut: one slice",
       ten + "abcdefghijklmnopqrst",
       2,
       1,
       {0, 30}},
      {"no line feed at all: one slice", std::string(50, 'x'), 4, 1, {0, 50}},
      {"a long line swallows the cuts it holds",
       ten + std::string(59, 'x') + "\n" + ten,
       4,
       1,
       {0, 70, 80}},
  };
  for (const Case& c : cases) {
    const std::vector<LineSlice> slices =
        LineSlices(c.text, c.threads, c.least);
    EXPECT_EQ(Cuts(slices), c.cuts) << c.name;
    // Leaves out the last slice, which may be shorter than the least size and need not end in a
    // line feed.
    for (std::size_t i = 0; i + 1 < slices.size(); ++i) {
      EXPECT_EQ(slices[i].end, slices[i + 1].begin) << c.name;
      EXPECT_EQ(c.text[slices[i].end - 1], '\n') << c.name;
      EXPECT_GE(slices[i].end - slices[i].begin, c.least) << c.name;
    }
  }
}

TEST(LineSlicesTest, TheScanTakesOnlyTwoSlicesOrMore) {
  // One line makes one slice, which comes back as none.
  EXPECT_TRUE(builder::MakeSlices("123456789\n", 4, 1).empty());
  const std::vector<builder::SliceScan> two =
      builder::MakeSlices("1234\n6789\n", 4, 5);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].begin, 0u);
  EXPECT_EQ(two[0].end, 5u);
  EXPECT_EQ(two[1].begin, 5u);
  EXPECT_EQ(two[1].end, 10u);
}

}  // namespace
}  // namespace base
