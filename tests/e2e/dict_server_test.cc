// LOOKIX serve's DICT as clients meet it: raw sockets (the greeting, lines
// sent at once, the line limit, idle and slow connections, a stop) and
// Debian's dict client, against the API's answers.
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/e2e/http_client.h"
#include "tests/e2e/test_server.h"
#include "tests/e2e/test_util.h"

namespace testing_util {
namespace {

using nlohmann::json;

class DictServerTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Build(Sample());
  }
  // A connection to `server`'s DICT, its greeting read.
  static int Connect(const TestServer& server) {
    const int fd = ConnectTo(server.dict_port());
    EXPECT_GE(fd, 0);
    const std::string greeting = ReadLine(fd);
    EXPECT_TRUE(greeting.starts_with("220 ")) << greeting;
    return fd;
  }
  // One line of what the server sends, CRLF included.
  static std::string ReadLine(int fd) {
    std::string line;
    char c;
    while (::recv(fd, &c, 1, 0) == 1) {
      line += c;
      if (c == '\n') break;
    }
    return line;
  }
  RunResult Dict(const TestServer& server, std::vector<std::string> args) {
    args.insert(args.begin(),
                {"-h", "127.0.0.1", "-p", std::to_string(server.dict_port())});
    return RunProgram("dict", args, dir_);
  }
  static bool HaveDictClient() { return ::access("/usr/bin/dict", X_OK) == 0; }
};

TEST_F(DictServerTest, ItsLineTheGreetingAndLinesSentAtOnce) {
  TestServer server(dir_, {"--port", "0", "--dict-port", "0"});
  ASSERT_GT(server.dict_port(), 0);
  EXPECT_EQ(server.dict_line(), "LOOKIX: serving DICT at dict://127.0.0.1:" +
                                    std::to_string(server.dict_port()) + "/");
  const int fd = ConnectTo(server.dict_port());
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(testing_util::WholeMatch(
      ReadLine(fd),
      // Nothing of the process or the machine: a count and the time.
      "220 lookix LOOKIX [^ ]+ Japanese-English dictionaries <mime> "
      "<[0-9]+\\.[0-9]+@lookix>\r\n"));
  // Three commands in one write, answered in turn; QUIT closes.
  ASSERT_TRUE(SendAll(fd, "CLIENT test\r\nDEFINE words water\r\nQUIT\r\n"));
  bool closed = false;
  EXPECT_EQ(ReadUntilClosed(fd, 5000, &closed),
            "250 ok\r\n"
            "150 1 definitions retrieved\r\n"
            "151 \"水\" words \"Japanese-English words (EDICT)\"\r\n"
            "水 [みず]\r\n  [noun] water\r\n.\r\n250 ok\r\n221 bye\r\n");
  EXPECT_TRUE(closed);
  ::close(fd);
  EXPECT_EQ(server.Stop(), 0);
}

// A command line may be 1024 characters, its CRLF included, in up to 6144
// octets; one more is an error and the connection's end. A line ended by
// LF alone is a line; a CR inside one is refused.
TEST_F(DictServerTest, TheLineLimit) {
  TestServer server(dir_, {"--port", "0", "--dict-port", "0"});
  std::string kana;  // 342 characters of 3 octets
  for (int i = 0; i < 342; ++i) kana += "\xe3\x81\xbf";
  std::string longest_kana;  // 1024 characters, CRLF included
  for (int i = 0; i < 1024 - 9; ++i) longest_kana += "\xe3\x81\xbf";
  const struct Case {
    const char* name;
    std::string line;
    // Its first line's start, or empty for any but 500; the connection
    // closes on a line too long.
    std::string reply;
  } cases[] = {
      {"the longest", "CLIENT " + std::string(1024 - 9, 'x') + "\r\n",
       "250 ok\r\n"},
      {"LF alone", "CLIENT " + std::string(1024 - 8, 'x') + "\n", "250 ok\r\n"},
      {"342 kana", "DEFINE words " + kana + "\r\n", ""},  // answered
      {"1024 characters of kana", "CLIENT " + longest_kana + "\r\n",
       "250 ok\r\n"},
      {"a bare CR", "DEFINE words wa\rter\r\n",
       "500 syntax error, a CR stands alone in the line\r\n"},
      {"one character too many",
       "CLIENT " + std::string(1024 - 8, 'x') + "\r\n",
       "500 syntax error, the command line is longer than 1024 "
       "characters\r\n"},
      {"one kana too many", "CLIENT " + longest_kana + "x\r\n",
       "500 syntax error, the command line is longer than 1024 "
       "characters\r\n"},
      {"past 6144 octets", "CLIENT " + std::string(6140, '\x80') + "\r\n",
       "500 syntax error, the command line is longer than 1024 "
       "characters\r\n"},
  };
  for (const Case& c : cases) {
    const int fd = Connect(server);
    ASSERT_TRUE(SendAll(fd, c.line + "STATUS\r\n")) << c.name;
    const std::string got = ReadLine(fd);
    if (c.reply.empty()) {
      EXPECT_FALSE(got.starts_with("500 ")) << c.name << ": " << got;
    } else {
      EXPECT_TRUE(got.starts_with(c.reply)) << c.name << ": " << got;
    }
    bool closed = false;
    const std::string rest = ReadUntilClosed(fd, 300, &closed);
    if (c.reply.starts_with("500 syntax error, the command line")) {
      EXPECT_TRUE(closed) << c.name;
      EXPECT_EQ(rest, "") << c.name;
    } else {
      // The line after it is answered.
      EXPECT_NE(rest.find("210 "), std::string::npos) << c.name << ": " << rest;
    }
    ::close(fd);
  }
  // Bytes that never end a line are no line either.
  const int fd = Connect(server);
  ASSERT_TRUE(SendAll(fd, std::string(7000, 'x')));
  bool closed = false;
  EXPECT_TRUE(ReadUntilClosed(fd, 5000, &closed).starts_with("500 "));
  EXPECT_TRUE(closed);
  ::close(fd);
  EXPECT_EQ(server.Stop(), 0);
}

// A line's deadline runs from its first byte: one sent a byte at a time,
// each well within the timeout, is closed once the request timeout is past,
// long before it would end; and while many drip, a new client is answered.
TEST_F(DictServerTest, ADripIsClosedAtTheRequestTimeout) {
  TestServer server(
      dir_, {"--port", "0", "--dict-port", "0", "--request-timeout", "1",
             "--max-connections", "300"});
  std::vector<int> drips;
  for (int i = 0; i < 250; ++i) drips.push_back(Connect(server));
  const std::string line = "DEFINE words water\r\n";
  bool cut = false;
  for (std::size_t i = 0; i < line.size() && !cut; ++i) {
    for (const int fd : drips) {
      if (::send(fd, &line[i], 1, MSG_NOSIGNAL) != 1) cut = true;
    }
    // Well within the timeout between bytes; the whole line would take
    // some 6 s.
    ::usleep(300 * 1000);
    if (i == 3) {
      const int fresh = Connect(server);
      ASSERT_TRUE(SendAll(fresh, "DEFINE words cat\r\n"));
      EXPECT_EQ(ReadLine(fresh), "150 3 definitions retrieved\r\n");
      ::close(fresh);
    }
  }
  bool closed = false;
  const std::string said = ReadUntilClosed(drips.front(), 5000, &closed);
  EXPECT_TRUE(closed);
  EXPECT_EQ(said.find("150 "), std::string::npos) << said;
  for (const int fd : drips) ::close(fd);
  EXPECT_EQ(server.Stop(), 0);
}

// Idle past the idle timeout, or a line begun and not ended within the
// request timeout: closed. Hundreds idle leave a new client answered, and
// a stop ends them all.
TEST_F(DictServerTest, IdleAndSlowConnections) {
  TestServer server(dir_, {"--port", "0", "--dict-port", "0", "--idle-timeout",
                           "1", "--request-timeout", "1"});
  const int idle = Connect(server);
  const int slow = Connect(server);
  ASSERT_TRUE(SendAll(slow, "DEFINE words wa"));
  bool closed = false;
  EXPECT_EQ(ReadUntilClosed(idle, 5000, &closed), "");
  EXPECT_TRUE(closed);
  EXPECT_EQ(ReadUntilClosed(slow, 5000, &closed), "");
  EXPECT_TRUE(closed);
  ::close(idle);
  ::close(slow);
  std::vector<int> many;
  for (int i = 0; i < 300; ++i) many.push_back(Connect(server));
  const int fresh = Connect(server);
  ASSERT_TRUE(SendAll(fresh, "DEFINE words cat\r\n"));
  EXPECT_EQ(ReadLine(fresh), "150 3 definitions retrieved\r\n");
  ::close(fresh);
  EXPECT_EQ(server.Stop(), 0);
  for (const int fd : many) ::close(fd);
}

// Debian's dict client: databases, strategies, information, definitions in
// the API's order, matches, an inflected form.
TEST_F(DictServerTest, TheDictClient) {
  if (!HaveDictClient()) GTEST_SKIP() << "no dict client: apt-get install dict";
  TestServer server(dir_, {"--port", "0", "--dict-port", "0"});
  auto r = Dict(server, {"-D"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(" words      Japanese-English words (EDICT)"),
            std::string::npos)
      << r.out;
  r = Dict(server, {"-S"});
  for (const char* strategy : {" exact ", " prefix ", " substring ", " word "})
    EXPECT_NE(r.out.find(strategy), std::string::npos) << r.out;
  r = Dict(server, {"-i", "words"});
  EXPECT_NE(r.out.find("Lines: 57"), std::string::npos) << r.out;

  // The definitions of "cat", each a line of the API's answer, in its order.
  r = Dict(server, {"-d", "words", "cat"});
  EXPECT_EQ(r.status, 0) << r.err;
  json api =
      json::parse(HttpClient(server.port()).Get("/api/lookup?q=cat")->body);
  std::size_t at = 0;
  for (const json& result : api["searches"][0]["results"]) {
    const std::string head = "  " + result["headword"].get<std::string>();
    const std::size_t found = r.out.find("\n" + head, at);
    EXPECT_NE(found, std::string::npos) << head << "\n" << r.out;
    at = found + 1;
  }
  r = Dict(server, {"-m", "-s", "prefix", "-d", "words", "日本"});
  EXPECT_NE(r.out.find("日本語"), std::string::npos) << r.out;
  // Each strategy through the client's -m -s, as it shows the keys.
  struct Strategy {
    const char* strategy;
    const char* word;
    const char* keys;  // the line of keys the client prints
  };
  const Strategy strategies[] = {
      {"exact", "water", "words:  water\n"},
      {"prefix", "wat", "words:  watch  water\n"},
      {"prefix", "日本", "words:  日本  日本語  日本酒\n"},
      // 本 [ほん] is the word itself; then the shorter first.
      {"substring", "ほん", "words:  本  日本  本日  日本語  日本酒\n"},
      {"suffix", "日", "words:  今日  本日  水曜日  日曜日\n"},
      // "cat (kana spelling)" is the gloss cat, its note set aside.
      {"word", "cat", "words:  cat\n"},
      {"soundex", "watr", "words:  water\n"},
      {"re", "^(rain|snow)$", "words:  rain  snow\n"},
      {".", "watr", "words:  water\n"},
      {"lev", "wter", "words:  water\n"},
      {"lev", "cat", "words:  cat  eat  bat  car  caw\n"},
  };
  for (const Strategy& st : strategies) {
    r = Dict(server, {"-m", "-d", "words", "-s", st.strategy, st.word});
    EXPECT_EQ(r.status, 0) << st.strategy << " " << st.word << r.err;
    EXPECT_EQ(r.out, st.keys) << st.strategy << " " << st.word;
  }
  r = Dict(server, {"-d", "words", "食べました"});
  EXPECT_NE(r.out.find("食べました: polite, past of 食べる"), std::string::npos)
      << r.out;
  // A word mistyped: the client asks "." for what to offer.
  r = Dict(server, {"-d", "words", "watr"});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out + r.err,
            "No definitions found for \"watr\", perhaps you mean:\n"
            "words:  water\n");
  r = Dict(server, {"-d", "words", "zebra"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE((r.out + r.err).find("No definitions found for \"zebra\""),
            std::string::npos)
      << r.out << r.err;
  EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
}  // namespace testing_util
