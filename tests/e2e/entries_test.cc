// The same entries whichever front end shows them: the awkward lines of one
// fixture (labels between glosses, a name's codes after it, a gloss's own
// words in parentheses, four-digit sense numbers, "(P)" inside a gloss),
// each with the senses the API sends and the text a learner reads on a
// terminal. A front end that shows entries as text (DICT's definitions)
// adds a column: the same text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/e2e/http_client.h"
#include "tests/e2e/test_server.h"
#include "tests/e2e/test_util.h"
#include "text/encoding.h"

namespace {

using json = nlohmann::json;

struct AwkwardLine {
  const char* line;    // UTF-8, as the dictionary holds it in EUC-JP
  const char* senses;  // the API's "senses", JSON
  const char* text;    // the entry as the terminal shows it
};

const AwkwardLine kAwkwardLines[] = {
    {"零 [ゼロ] /(n) (1) zero/(uk) nought/(n) (2) (not) any/",
     R"j([{"labels": [{"code": "n", "words": "noun"}],
          "glosses": [{"labels": [], "text": "zero"},
                      {"labels": [{"code": "uk",
                                   "words": "usually written in kana"}],
                       "text": "nought"}]},
         {"labels": [{"code": "n", "words": "noun"}],
          "glosses": [{"labels": [], "text": "(not) any"}]}])j",
     "零 [ゼロ]\n"
     "  1. [noun] zero; [usually written in kana] nought\n"
     "  2. (not) any\n"},
    {"田中 [たなか] /Tanaka (s,p)/",
     R"j([{"labels": [],
          "glosses": [{"labels": [{"code": "s", "words": "surname"},
                                  {"code": "p", "words": "place name"}],
                       "text": "Tanaka"}]}])j",
     "田中 [たなか]\n  [surname, place name] Tanaka\n"},
    {"家 [うち] /(n) (one's) house/home (one's own)/",
     R"j([{"labels": [{"code": "n", "words": "noun"}],
          "glosses": [{"labels": [], "text": "(one's) house"},
                      {"labels": [], "text": "home (one's own)"}]}])j",
     "家 [うち]\n  [noun] (one's) house; home (one's own)\n"},
    {"千 [せん] /(num) (1) thousand/(1000) a sense/(10000) no sense/",
     R"j([{"labels": [{"code": "num", "words": "numeral"}],
          "glosses": [{"labels": [], "text": "thousand"}]},
         {"labels": [],
          "glosses": [{"labels": [], "text": "a sense"},
                      {"labels": [], "text": "(10000) no sense"}]}])j",
     "千 [せん]\n  1. [numeral] thousand\n  2. a sense; (10000) no sense\n"},
    {"印 [しるし] /(n) mark (P) inside/(P)/",
     R"j([{"labels": [{"code": "n", "words": "noun"}],
          "glosses": [{"labels": [], "text": "mark (P) inside"}]}])j",
     "印 [しるし]  common\n  [noun] mark (P) inside\n"},
};

// The headword of a line.
std::string HeadwordOf(const std::string& line) {
  return line.substr(0, line.find(' '));
}

class EntriesTest : public testing_util::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    std::vector<std::string> lines;
    for (const AwkwardLine& a : kAwkwardLines) {
      std::string euc, bad;
      ASSERT_TRUE(lookix::Utf8ToEucJp(a.line, &euc, &bad)) << a.line;
      lines.push_back(euc + "\n");
    }
    std::sort(lines.begin(), lines.end());
    std::string dict;
    for (const std::string& l : lines) dict += l;
    Build(dict);
  }
};

TEST_F(EntriesTest, TheApiSendsTheSenses) {
  testing_util::TestServer server(dir_, {"--port", "0"});
  ASSERT_GT(server.port(), 0) << server.first_line();
  testing_util::HttpClient client = server.Client();
  for (const AwkwardLine& a : kAwkwardLines) {
    const std::string headword = HeadwordOf(a.line);
    const auto res =
        client.Get("/api/lookup?q=" + testing_util::EncodeQuery(headword));
    ASSERT_TRUE(res) << a.line;
    ASSERT_EQ(res->status, 200) << res->body;
    const json j = json::parse(res->body);
    const json& results = j["searches"][0]["results"];
    ASSERT_FALSE(results.empty()) << res->body;
    EXPECT_EQ(results[0]["headword"], headword) << res->body;
    EXPECT_EQ(results[0]["senses"], json::parse(a.senses)) << a.line;
  }
  EXPECT_EQ(server.Stop(), 0);
}

TEST_F(EntriesTest, TheTerminalShowsTheSameSenses) {
  for (const AwkwardLine& a : kAwkwardLines) {
    const testing_util::RunResult r = testing_util::RunOnTerminal(
        testing_util::kLookix, {"--first", "1", HeadwordOf(a.line)}, dir_,
        {"NO_COLOR=1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, a.text) << a.line;
  }
}

// DICT's definition of each is the terminal's text, line for line.
TEST_F(EntriesTest, DictDefinesThemWithTheSameText) {
  testing_util::TestServer server(dir_, {"--port", "0", "--dict-port", "0"});
  ASSERT_GT(server.dict_port(), 0) << server.first_line();
  for (const AwkwardLine& a : kAwkwardLines) {
    const std::string headword = HeadwordOf(a.line);
    const int fd = testing_util::ConnectTo(server.dict_port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(testing_util::SendAll(
        fd, "DEFINE words \"" + headword + "\"\r\nQUIT\r\n"));
    bool closed = false;
    std::string replies = testing_util::ReadUntilClosed(fd, 5000, &closed);
    ::close(fd);
    replies.erase(0, replies.find("\r\n") + 2);  // the greeting
    std::string text;
    for (const char c : std::string(a.text)) {
      if (c == '\n') text += '\r';
      text += c;
    }
    EXPECT_EQ(replies, "150 1 definitions retrieved\r\n151 \"" + headword +
                           "\" words \"Japanese-English words (EDICT)\"\r\n" +
                           text + ".\r\n250 ok\r\n221 bye\r\n")
        << a.line;
  }
  EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
