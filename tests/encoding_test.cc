/*
 * Checks the two converters between EUC-JP and UTF-8, using iconv as the reference for well-formed
 * codes and tables written by hand for malformed bytes. Each code that has a character goes
 * through `AppendEucJpAsUtf8` and its result back through `Utf8ToEucJp`, so one loop covers both
 * directions.
 */
#include "text/encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/test_files.h"

namespace {

using testing_util::Iconv;

// Every EUC-JP code: the two-byte plane, half-width kana after 0x8E and the
// supplementary plane after 0x8F, each converted as iconv converts it.
TEST(EncodingTest, TablesEqualIconvForEveryCode) {
  std::vector<std::string> codes;
  for (int a = 0xA1; a <= 0xFE; ++a) {
    for (int b = 0xA1; b <= 0xFE; ++b) {
      codes.push_back({static_cast<char>(a), static_cast<char>(b)});
      codes.push_back({'\x8F', static_cast<char>(a), static_cast<char>(b)});
    }
    if (a <= 0xDF) codes.push_back({'\x8E', static_cast<char>(a)});
  }
  int with_character = 0;
  for (const std::string& code : codes) {
    std::string want = Iconv(code, "UTF-8", "EUC-JP");
    std::string got;
    lookix::AppendEucJpAsUtf8(code, &got);
    // An empty answer from iconv counts as a code without a character. Only the first three bytes
    // of ours are compared then, U+FFFD in UTF-8, so whatever follows the replacement is left
    // open.
    if (want.empty()) {
      EXPECT_EQ(got.substr(0, 3), "\xEF\xBF\xBD") << code;
      continue;
    }
    ++with_character;
    ASSERT_EQ(got, want) << std::hex << static_cast<unsigned char>(code[0])
                         << static_cast<unsigned char>(code[1]);
    // Back the way iconv takes the character.
    std::string euc, bad;
    EXPECT_TRUE(lookix::Utf8ToEucJp(want, &euc, &bad)) << want;
    // Compared with iconv's own way back, not with `code`, so two codes that share a character
    // need not both return to themselves.
    EXPECT_EQ(euc, Iconv(want, "EUC-JP", "UTF-8")) << want;
  }
  // Keeps the loop from passing on nothing: were iconv to answer empty throughout, each code would
  // take the branch above.
  EXPECT_GT(with_character, 12000);
}

TEST(EncodingTest, BytesThatAreNotEucJp) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"abc\n", "abc\n"},
      {"\xb0\xa1", "亜"},
      {"\xb0", "\xEF\xBF\xBD"},  // half a character
      {"\xb0\x41",
       "\xEF\xBF\xBD"
       "A"},  // a bad second byte
      {"\x80x",
       "\xEF\xBF\xBD"
       "x"},
      {"\x8e\xb6\x8e", "ｶ\xEF\xBF\xBD"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    std::string got;
    lookix::AppendEucJpAsUtf8(c.in, &got);
    EXPECT_EQ(got, c.out) << c.in;
  }
}

TEST(EncodingTest, Utf8ThatHasNoEucJpForm) {
  struct Case {
    std::string in, bad;
  };
  // `bad` is the whole character when it is well formed but has no EUC-JP code, as the four bytes
  // of the emoji, and only the first byte when the sequence is malformed.
  const Case cases[] = {
      {"日本\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // an emoji
      {"\xC0\xAF", "\xC0"},                          // overlong
      {"\xED\xA0\x80", "\xED"},                      // a surrogate
      {"ab\xE6\x97", "\xE6"},                        // cut short
  };
  for (const Case& c : cases) {
    std::string euc, bad;
    EXPECT_FALSE(lookix::Utf8ToEucJp(c.in, &euc, &bad)) << c.in;
    EXPECT_EQ(bad, c.bad) << c.in;
  }
}

}  // namespace
