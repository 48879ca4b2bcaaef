#include "serve/api/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace serve {
namespace {

TEST(JsonTextTest, StringsEscapedAndRepaired) {
  struct Case {
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {"water", R"("water")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"a\\b", R"("a\\b")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("a\0b\x1f", 4), R"("a\u0000b\u001f")"},
      {"\x7f", "\"\x7f\""},  // DEL needs no escape
      {"水 みず ｶ é", "\"水 みず ｶ é\""},
      {"\xF0\x9F\x90\x88", "\"\xF0\x9F\x90\x88\""},  // four bytes
      // Not UTF-8: a lone continuation byte, a cut character, an overlong
      // form and a surrogate, a U+FFFD for each byte that begins none.
      {"a\x80z", "\"a\xEF\xBF\xBDz\""},
      {"\xE6\xB0", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    JsonText j;
    j.String(c.in);
    EXPECT_EQ(j.text(), c.want) << c.in;
  }
}

TEST(JsonTextTest, Utf8StringsEscapedAlike) {
  // Long enough for the eight-byte steps, with a byte to escape in each
  // place of a step, between characters.
  const std::string plain = "water (esp. cool, fresh water) 水 [みず]";
  for (std::size_t at = 0; at <= plain.size(); ++at) {
    if (at < plain.size() && (plain[at] & 0xC0) == 0x80) continue;
    for (const char c : {'"', '\\', '\n', '\x01'}) {
      std::string in = plain;
      in.insert(at, 1, c);
      JsonText checked, trusted;
      checked.String(in);
      trusted.Utf8String(in);
      EXPECT_EQ(trusted.text(), checked.text()) << at;
      EXPECT_EQ(checked.text().size(), in.size() + 2 + (c == '\x01' ? 5 : 1))
          << at;
    }
  }
}

TEST(JsonTextTest, CommasBetweenValuesOfArraysAndObjects) {
  JsonText j;
  j.BeginObject().Key("a").Number(1).Key("b").BeginArray();
  j.String("x").Bool(true).BeginObject().EndObject().BeginArray().EndArray();
  j.EndArray().Key("c").Strings({"p", "q"}).EndObject();
  EXPECT_EQ(j.text(), R"({"a":1,"b":["x",true,{},[]],"c":["p","q"]})");
}

TEST(JsonTextTest, DecimalsWithTheirPlaces) {
  JsonText j;
  j.BeginArray().Decimal(0.83, 4).Decimal(-1.04356, 4).Decimal(2, 2);
  j.Decimal(-0.00001, 4).Decimal(1e300, 4).EndArray();
  EXPECT_EQ(j.text(), "[0.8300,-1.0436,2.00,-0.0000,1e+300]");
}

}  // namespace
}  // namespace serve
