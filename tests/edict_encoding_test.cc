#include "format/edict_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/test_files.h"

namespace {

using format::Encoding;
using testing_util::Iconv;

// EDICT's lines in UTF-8 (as the tests write them), `copies` times.
std::string Lines(int copies) {
  std::string text;
  for (int i = 0; i < copies; ++i) {
    text +=
        "水 [みず] /(n) water/(P)/\n猫 [ねこ] /(n) cat/\n"
        "東京 [とうきょう] /(n) Tokyo/\nｶﾀｶﾅ /half-width/\n";
  }
  return text;
}

TEST(EdictEncodingTest, TellsEucJpFromUtf8AndOthers) {
  const std::string utf8 = Lines(40);
  const std::string euc = Iconv(utf8, "EUC-JP", "UTF-8");
  const std::string big_euc = Iconv(Lines(4000), "EUC-JP", "UTF-8");
  std::string odd = euc;  // one byte in 200 characters no EUC-JP's
  for (std::size_t at = 0; at + 1000 < odd.size(); at += 1000) odd[at] = '\x80';
  std::string too_odd = euc;  // one in 20
  for (std::size_t at = 0; at + 100 < too_odd.size(); at += 100)
    too_odd[at] = '\x80';
  // The supplementary plane (0x8F), and the sample's end in a character.
  const std::string plane2 =
      std::string(format::kEncodingSampleBytes - 1, 'a') + "\x8f\xb0\xa1";
  struct Case {
    const char* name;
    std::string dict;
    Encoding want;
  };
  const Case cases[] = {
      {"empty", "", Encoding::kEucJp},
      {"ASCII", "water /(n) water/\n", Encoding::kEucJp},
      {"EUC-JP", euc, Encoding::kEucJp},
      {"EUC-JP past the samples", big_euc, Encoding::kEucJp},
      {"EUC-JP with a few odd bytes", odd, Encoding::kEucJp},
      {"a character the sample cuts", plane2 + "\n", Encoding::kEucJp},
      {"EUC-JP with many odd bytes", too_odd, Encoding::kEucJp},
      {"a few UTF-8 characters among ASCII", "caf\xc3\xa9 /(n) cafe/\n",
       Encoding::kEucJp},
      {"UTF-8", utf8, Encoding::kUtf8},
      // The middle is read too.
      {"UTF-8 after a first sample of ASCII",
       std::string(2 * format::kEncodingSampleBytes, 'a') + "\n" + Lines(400),
       Encoding::kUtf8},
      // Not UTF-8, taken as EUC-JP: the look-ups read any bytes.
      {"Shift_JIS", Iconv(utf8, "SHIFT_JIS", "UTF-8"), Encoding::kEucJp},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format::GuessEncoding(c.dict).encoding, c.want) << c.name;
  }
}

TEST(EdictEncodingTest, SaysHowToConvert) {
  EXPECT_EQ(format::NotEucJp("my.edict"),
            "it is in UTF-8, not in EUC-JP as an EDICT dictionary must be: "
            "convert it with iconv -f UTF-8 -t EUC-JP my.edict > "
            "my.edict.euc");
}

}  // namespace
