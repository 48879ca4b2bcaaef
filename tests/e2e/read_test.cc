// Texts read by MeCab, end to end: LOOKIX read plain and as a page, from a
// file and from standard input, its bad input; POST /api/text read in
// context, and cut by the longest match, said so, without MeCab's
// dictionary.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/e2e/http_client.h"
#include "tests/e2e/test_server.h"
#include "tests/e2e/test_util.h"

namespace testing_util {
namespace {

using nlohmann::json;

// Runs the LOOKIX program and its server as processes of their own and compares what they print or
// send with texts written out in full. SetUp builds the indexes of the sample dictionary and
// writes story.txt for each test, so a test names the file just as a user in that directory would.
// Command-line tests go through Lookix, which hands over arguments and standard input and returns
// status, output and errors; the API test starts servers on the same directory instead. Status and
// errors are checked beside the output, since a reading without MeCab also succeeds.
class ReadTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Build(Sample());
    WriteFile(Path("story.txt"), kStory);
  }
  RunResult Lookix(const std::vector<std::string>& args,
                   const std::string& input = "") {
    RunOptions options;
    options.input = input;
    return RunProgram(kLookix, args, dir_, options);
  }

  // Kanji in context, a blank line, a counter, and markup of the text's own.
  static constexpr char kStory[] =
      "私は今日、雨を見ました。\n\n猫が三匹 <b>&\"\n";
};

TEST_F(ReadTest, PlainAsFlashcardsReadFurigana) {
  // A space goes before a word with furigana unless it begins the line, so the brackets belong to
  // that word alone: は 今日[きょう]. The counter is read with its number, 三匹 as さんびき, and markup stays
  // as it is.
  const std::string plain =
      "私[わたし]は 今日[きょう]、 雨[あめ]を 見[み]ました。\n\n"
      "猫[ねこ]が 三匹[さんびき] <b>&\"\n";
  // Both runs get the story on standard input, but only "-" reads it; the named file must give the
  // same output once, with nothing added.
  for (const std::string file : {"story.txt", "-"}) {
    const RunResult r = Lookix({"read", file}, kStory);
    EXPECT_EQ(r.status, 0) << file << r.err;
    EXPECT_EQ(r.out, plain) << file;
    // Empty errors show that MeCab did the reading: the longest match also exits 0, but leaves a
    // notice here.
    EXPECT_EQ(r.err, "") << file;
  }
}

TEST_F(ReadTest, HtmlAPageOfRubyWithTheTextEscaped) {
  const RunResult r = Lookix({"read", "--html", "story.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The page has no spaces before ruby, unlike the plain form, and each line of the text ends in
  // <br>, so the blank line is a <br> alone.
  EXPECT_EQ(
      r.out,
      "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\">\n<title>story.txt</title>\n<style>\n"
      "body { font-size: 1.4em; line-height: 2.2; max-width: 40em; "
      "margin: 1em auto; padding: 0 1em; }\n"
      "rt { font-size: 0.55em; }\n</style>\n</head>\n<body>\n<p>"
      "<ruby>私<rt>わたし</rt></ruby>は<ruby>今日<rt>きょう</rt></ruby>、"
      "<ruby>雨<rt>あめ</rt></ruby>を<ruby>見<rt>み</rt></ruby>ました。<br>\n"
      "<br>\n"
      "<ruby>猫<rt>ねこ</rt></ruby>が<ruby>三匹<rt>さんびき</rt></ruby> "
      "&lt;b&gt;&amp;&quot;<br>\n"
      "</p>\n</body>\n</html>\n");
}

TEST_F(ReadTest, BadInputAndWithoutMeCab) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out, err;
  };
  // A failure gives status 2 with its reason on standard error; falling back to the longest match
  // is no failure and gives 0.
  const Case cases[] = {
      {{"read"},
       "",
       2,
       "",
       "LOOKIX: read takes a file, or - for standard input\n"
       "Try 'LOOKIX --help'.\n"},
      {{"read", "none.txt"},
       "",
       2,
       "",
       "LOOKIX: read: none.txt: No such file or directory\n"},
      // What was read before the bad line stands.
      {{"read", "-"},
       "猫\n\xff\n",
       2,
       "猫[ねこ]\n",
       "LOOKIX: read: standard input: line 2 is not UTF-8\n"},
      // The dictionary's longest match, said once.
      {{"read", "--mecab-dict", "/nonexistent", "-"},
       "猫\n猫\n",
       0,
       "猫[ねこ]\n猫[ねこ]\n",
       "LOOKIX: read: the words are the dictionary's longest matches, not "
       "read by MeCab: MeCab cannot be started: no such file or directory: "
       "/nonexistent/dicrc (install mecab-ipadic-utf8, or name a dictionary "
       "in UTF-8 with --mecab-dict DIR)\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = Lookix(c.args, c.input);
    EXPECT_EQ(r.status, c.status) << c.input;
    EXPECT_EQ(r.out, c.out) << c.input;
    EXPECT_EQ(r.err, c.err) << c.input;
  }
}

// A long line is read in pieces, and comes out whole.
TEST_F(ReadTest, ALongLineInPieces) {
  // The sentence is 15 bytes in UTF-8, so the loop stops at 2667 copies, 40005 bytes, and ends on
  // a whole character.
  std::string line;
  while (line.size() < 40000) line += "猫が見た。";
  const RunResult r = Lookix({"read", "-"}, line + "\n");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string plain = r.out;
  // The line has no brackets or spaces of its own, so taking these marks out gives back the input;
  // a character lost or doubled where two pieces meet would show.
  for (const std::string mark : {"[ねこ]", "[み]", " "}) {
    for (std::size_t at; (at = plain.find(mark)) != std::string::npos;)
      plain.erase(at, mark.size());
  }
  EXPECT_EQ(plain, line + "\n");
}

TEST_F(ReadTest, TheApiReadsInContextOrSaysWhyNot) {
  // Port 0 has the system pick a free port, so servers of tests run side by side don't collide.
  TestServer server(dir_, {"--port", "0"});
  HttpClient client = server.Client();
  auto res = client.Send("POST", "/api/text", "今日は猫を見ました");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  // Parsed values are compared, so the order of keys doesn't matter, but an extra member such as
  // longest_match would fail. 見ました is found under 見る, while its reading, みました, is that of the form
  // in the text.
  EXPECT_EQ(json::parse(res->body), json::parse(R"({"words": [
      {"key": "今日", "reading": "きょう", "text": "今日"},
      {"key": "は", "text": "は"},
      {"key": "猫", "reading": "ねこ", "text": "猫"},
      {"text": "を"},
      {"key": "見る", "reading": "みました", "text": "見ました",
       "via": ["polite", "past"]}]})"));
  EXPECT_EQ(server.Stop(), 0);

  // A missing MeCab dictionary doesn't keep the server from starting: it answers 200, and the
  // reason goes into the reply and the log.
  TestServer without(dir_, {"--port", "0", "--mecab-dict", "/nonexistent"});
  HttpClient other = without.Client();
  res = other.Send("POST", "/api/text", "猫");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  const json j = json::parse(res->body);
  EXPECT_EQ(j["words"],
            json::parse(R"([{"key": "猫", "reading": "ねこ", "text": "猫"}])"));
  EXPECT_EQ(j["longest_match"],
            "the words are the dictionary's longest matches, not read by "
            "MeCab: MeCab cannot be started: no such file or directory: "
            "/nonexistent/dicrc (install mecab-ipadic-utf8, or name a "
            "dictionary in UTF-8 with --mecab-dict DIR)");
  EXPECT_EQ(without.Stop(), 0);
  EXPECT_NE(
      without.err().find("texts are cut by the dictionary's longest match"),
      std::string::npos)
      << without.err();
}

}  // namespace
}  // namespace testing_util
