// tools/fit-dictionary: the longest prefix that ends at a line feed and
// stays below 16 MiB, which the builders then accept.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/test_util.h"

namespace {

using testing_util::ReadFile;
using testing_util::RunProgram;
using testing_util::WriteFile;

const std::string kTool = std::string(SOURCE_DIR) + "/tools/fit-dictionary";
constexpr std::size_t kLimit = 16777216;

class FitDictionaryTest : public testing_util::TempDirTest {};

TEST_F(FitDictionaryTest, CutsAtTheLastLineFeedBelowTheLimit) {
  std::string big;
  for (int i = 0; big.size() < kLimit + 5000; ++i) {
    big += "\xbf\xe5 /water " +
           std::string(static_cast<std::size_t>(i % 97), 'x') + "/\n";
  }
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  std::string exact = big.substr(0, big.rfind('\n', kLimit - 2) + 1);
  exact.resize(kLimit - 1, 'y');
  exact.back() = '\n';  // 16777215 bytes, ending at a line feed
  const Case cases[] = {
      {"larger than the limit", big,
       big.substr(0, big.rfind('\n', kLimit - 2) + 1)},
      {"exactly the largest size", exact, exact},
      {"one byte over, the last byte a line feed", exact + "z", exact},
      {"small, without a last line feed", "ab\ncd", "ab\ncd"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    WriteFile(Path("in"), c.in);
    auto r = RunProgram("/bin/sh", {kTool, "in", "EDICT"}, dir_);
    ASSERT_EQ(r.status, 0) << c.name << r.err;
    std::string out = ReadFile(Path("EDICT"));
    EXPECT_LT(out.size(), kLimit) << c.name;
    EXPECT_TRUE(out == c.out) << c.name << ": " << out.size() << " bytes";
  }
  // What it makes of the large file, the builder takes.
  WriteFile(Path("in"), big);
  ASSERT_EQ(RunProgram("/bin/sh", {kTool, "in", "EDICT"}, dir_).status, 0);
  EXPECT_EQ(RunProgram(GLOSIX_BIN, {}, dir_).status, 0);
}

}  // namespace
