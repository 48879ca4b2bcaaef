// The manual pages: every option the programs' --help prints stands in the
// page, and groff finds nothing to warn of.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/test_util.h"

namespace testing_util {
namespace {

const std::string kManDir = MAN_DIR;

// The page's text with roff's escaped minus signs as plain ones.
std::string PageText(const std::string& page) {
  std::string text = ReadFile(kManDir + "/" + page + ".1");
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-') continue;
    out += text[i];
  }
  return out;
}

TEST(ManPagesTest, EveryOptionOfTheHelpStandsInThePage) {
  struct Help {
    std::string program;
    std::vector<std::string> args;
    const char* page;
  };
  const Help programs[] = {{kLookix, {"--help"}, "LOOKIX"},
                           {kLookix, {"serve", "--help"}, "LOOKIX"},
                           {kFit, {"--help"}, "fit-dictionary"}};
  for (const auto& [program, args, page] : programs) {
    auto help = RunProgram(program, args, "/");
    ASSERT_EQ(help.status, 0) << page;
    const std::string text = PageText(page);
    // Every word of the help that is an option: a dash or two, a letter.
    std::set<std::string> options;
    std::string word;
    for (char c : help.out + "\n") {
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') {
        word += c;
        continue;
      }
      const std::size_t dashes = word.rfind("--", 0) == 0 ? 2 : 1;
      if (word.size() > dashes && word[0] == '-' &&
          std::islower(static_cast<unsigned char>(word[dashes])))
        options.insert(word);
      word.clear();
    }
    EXPECT_GT(options.size(), 4u) << page;
    for (const std::string& o : options) {
      EXPECT_NE(text.find(o), std::string::npos)
          << page << " lacks " << o << " of its --help";
    }
  }
}

TEST(ManPagesTest, GroffFindsNothingToWarnOf) {
  if (::access("/usr/bin/groff", X_OK) != 0)
    GTEST_SKIP() << "no groff: apt-get install groff-base";
  for (const char* page : {"GLOSIX", "KANTIX", "LOOKIX", "fit-dictionary"}) {
    // The device of a terminal, as man renders a page there: the pages
    // show Japanese examples.
    auto r = RunProgram(
        "/usr/bin/groff",
        {"-man", "-ww", "-z", "-Tutf8", kManDir + "/" + page + ".1"}, "/");
    EXPECT_EQ(r.status, 0) << page;
    EXPECT_EQ(r.err, "") << page;
  }
}

}  // namespace
}  // namespace testing_util
