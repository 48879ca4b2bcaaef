/*
 * Checks that a dictionary too large for a byte limit is cut into parts that each repeat its first
 * line and together hold every other line once, and that text of another form is told from EDICT.
 * The dictionaries are built in memory with known line sizes, so the part counts can be worked out
 * by hand. A part is a list of views, which the tests join before measuring or comparing; the text
 * given to the cutter must therefore outlive its parts.
 */
#include "fit/parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Joined(const fit::Part& part) {
  std::string out;
  for (std::string_view piece : part) out.append(piece);
  return out;
}

// Every line of `dict` but the first once, in order, across `parts`; each
// part beginning with the first line and within `limit`.
void ExpectExactParts(const std::string& dict,
                      const std::vector<fit::Part>& parts, std::size_t limit,
                      const std::string& what) {
  // The line feed stays in the head, so what is cut from each part starts exactly at a line.
  const std::string head = dict.substr(0, dict.find('\n') + 1);
  std::string rest;
  for (const fit::Part& p : parts) {
    const std::string bytes = Joined(p);
    EXPECT_LE(bytes.size(), limit) << what;
    ASSERT_EQ(bytes.compare(0, head.size(), head), 0) << what;
    rest += bytes.substr(head.size());
  }
  // Comparing the whole text at once catches a line lost, doubled or moved.
  EXPECT_EQ(head + rest, dict) << what << ": the lines in order, once";
}

std::string Lines(int n, int width) {
  std::string dict = "\xa1\xa1 /header/\n";
  for (int i = 0; i < n; ++i) {
    std::string line = "\xbf\xe5" + std::to_string(i) + " /water";
    while (static_cast<int>(line.size()) < width - 2) line += "x";
    dict += line + "/\n";
  }
  return dict;
}

TEST(PartsTest, InOrderAsFewAsHoldThemOfAboutOneSize) {
  struct Case {
    const char* name;
    std::string dict;
    std::size_t limit;
    std::size_t parts;
  };
  // The counts follow from the sizes. For "many", a part of 4000 bytes has 3988 left after the
  // header, room for 132 lines of 30, so 1000 lines need 8 parts. "Just over" is 1012 bytes
  // against 1000.
  const Case cases[] = {
      {"fits already", Lines(10, 20), 1000, 1},
      {"twice the limit", Lines(100, 20), 1100, 2},
      {"just over", Lines(50, 20), 1000, 2},
      {"many", Lines(1000, 30), 4000, 8},
      {"no line feed at the end", Lines(60, 20) + "\xbf\xe5 /x/", 700, 2},
  };
  for (const Case& c : cases) {
    std::vector<fit::Part> parts;
    std::string why;
    ASSERT_TRUE(fit::CutParts(c.dict, false, &parts, &why, c.limit)) << why;
    EXPECT_EQ(parts.size(), c.parts) << c.name;
    ExpectExactParts(c.dict, parts, c.limit, c.name);
    // About one size: no part under half the largest, but the last.
    std::size_t largest = 0;
    for (const fit::Part& p : parts)
      largest = std::max(largest, Joined(p).size());
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
      EXPECT_GE(Joined(parts[i]).size() * 2, largest) << c.name << " " << i;
  }
  // A dictionary that fits is itself, one stretch of it.
  std::vector<fit::Part> parts;
  std::string why;
  const std::string small = Lines(3, 20);
  ASSERT_TRUE(fit::CutParts(small, false, &parts, &why, 1000));
  ASSERT_EQ(parts.size(), 1u);
  ASSERT_EQ(parts[0].size(), 1u);
  // The same address, not just equal bytes: nothing was copied.
  EXPECT_EQ(parts[0][0].data(), small.data());
}

TEST(PartsTest, AfterAFitTheLinesItLeavesOut) {
  // Rare lines leave first; every common one stays in part 1.
  std::string dict = "\xa1\xa1 /header/\n";
  // Even lines are the common ones, 415 bytes in all, which with the header fit in 600; the odd
  // ones bring the whole to 902, so a second part is needed.
  for (int i = 0; i < 40; ++i) {
    dict += "\xbf\xe5" + std::to_string(i) +
            (i % 2 == 0 ? " /(n) water/(P)/\n" : " /(arch) old water/\n");
  }
  std::vector<fit::Part> parts;
  std::string why;
  ASSERT_TRUE(fit::CutParts(dict, true, &parts, &why, 600)) << why;
  ASSERT_GE(parts.size(), 2u);
  const std::string first = Joined(parts[0]);
  EXPECT_LE(first.size(), 600u);
  for (int i = 0; i < 40; i += 2) {
    EXPECT_NE(first.find("\xbf\xe5" + std::to_string(i) + " /(n) water/(P)/\n"),
              std::string::npos)
        << i;
  }
  // Every line once across the parts, each in its order.
  std::string all;
  for (const fit::Part& p : parts) {
    const std::string bytes = Joined(p);
    EXPECT_EQ(bytes.rfind("\xa1\xa1 /header/\n", 0), 0u);
    all += bytes.substr(bytes.find('\n') + 1);
  }
  // Lines move between parts here, so both sides are sorted before comparing; a doubled or missing
  // line still shows. The loops need a line feed after every line, since `npos + 1` would wrap to
  // 0 and start over.
  std::vector<std::string> got, want;
  for (std::size_t at = 0; at < all.size();) {
    const std::size_t lf = all.find('\n', at);
    got.push_back(all.substr(at, lf + 1 - at));
    at = lf + 1;
  }
  for (std::size_t at = dict.find('\n') + 1; at < dict.size();) {
    const std::size_t lf = dict.find('\n', at);
    want.push_back(dict.substr(at, lf + 1 - at));
    at = lf + 1;
  }
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

TEST(PartsTest, WhatCannotBeCut) {
  std::vector<fit::Part> parts;
  std::string why;
  // A line that, with the first line, passes the limit.
  const std::string dict =
      Lines(5, 20) + "\xbf\xe5 /" + std::string(900, 'x') + "/\n";
  // The last line alone is 906 bytes, and a line is never split, so no cut can meet 800.
  EXPECT_FALSE(fit::CutParts(dict, false, &parts, &why, 800));
  EXPECT_NE(why.find("exceed the 800 bytes"), std::string::npos) << why;
}

TEST(PartsTest, WhatLooksLikeEdict) {
  struct Case {
    const char* name;
    std::string dict;
    bool edict;
  };
  const std::string good = Lines(300, 30);
  std::string some_bad = good;
  // Two bad lines among 300 good ones must not turn a dictionary away.
  for (int i = 0; i < 2; ++i) some_bad += "not a line of EDICT\n";
  std::string utf8 = "\xe6\xb0\xb4 /header/\n";
  for (int i = 0; i < 300; ++i) utf8 += "\xe6\xb0\xb4 [\xe3\x81\xbf] /water/\n";
  const Case cases[] = {
      {"EDICT", good, true},
      {"a few lines of something else", some_bad, true},
      {"UTF-8", utf8, false},
      {"text", "a\nb\nc\n", false},
      {"a header alone", "\xa1\xa1 /header/\n", false},
      {"binary", std::string(3000, '\0'), false},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(fit::LooksLikeEdict(c.dict, "in", &why), c.edict)
        << c.name << why;
  }
}

}  // namespace
