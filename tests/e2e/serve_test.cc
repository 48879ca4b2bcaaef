// LOOKIX serve as its users and its attackers meet it: the API against the
// command line, bad requests, many clients at once, files rebuilt and cut
// short under it, and the page in a real browser.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/http_client.h"
#include "tests/e2e/test_server.h"
#include "tests/e2e/test_util.h"

namespace testing_util {
namespace {

using nlohmann::json;

using Server = TestServer;

std::string Encode(const std::string& s) { return EncodeQuery(s); }

// Fixture for tests that run the server and the command-line program over the same directory,
// dir_, so that an answer of one can be held against the output of the other. A test writes its
// files there first and starts the server after, because the server checks its files before it
// listens.
class ServeTest : public ProgramTest {
 protected:
  // What `LOOKIX --offsets` prints for the query, in the order asked.
  std::vector<std::uint32_t> Offsets(const std::string& query,
                                     bool contains = false, bool romaji = false,
                                     bool ranked = false) {
    // Flags go before the query, which must stay the last argument.
    std::vector<std::string> args = {"--offsets"};
    if (ranked) args.push_back("--ranked");
    if (contains) args.push_back("-c");
    if (romaji) args.push_back("-r");
    args.push_back(query);
    auto r = RunProgram(kLookix, args, dir_);
    // The offsets stand after the first colon of the output. Without a colon, find gives npos,
    // npos + 1 wraps to 0, and the whole output is read from its start.
    std::istringstream in(r.out.substr(r.out.find(':') + 1));
    std::vector<std::uint32_t> out;
    // Reading ends at the first thing that is no number, or at the end, so output without offsets
    // gives an empty list, which compares equal to a search that found nothing.
    for (std::uint32_t v; in >> v;) out.push_back(v);
    return out;
  }
  // The offsets of each search of an answer.
  static std::vector<std::uint32_t> Of(const json& search) {
    // Keeps the order of the results, since the tests compare order as well as content. The search
    // must have "results": operator[] on a const json does not add a missing key but requires it
    // to be there, so a "split" entry, which has words instead, must not be passed in.
    std::vector<std::uint32_t> out;
    for (const json& r : search["results"]) out.push_back(r["offset"]);
    return out;
  }
  // Sends each query in both orders and compares its searches, one by one, with what Offsets gets
  // from the command line. The ASSERT lines leave only this function when they fail; the calling
  // test goes on with its next line.
  void ExpectLikeTheCommandLine(const Server& server) {
    struct Query {
      std::string q;
      bool contains;
      std::vector<std::string> as;  // the searches, in order
    };
    const Query queries[] = {
        {"water", false, {"english"}},
        {"the", false, {"english"}},
        {"日本", false, {"kanji"}},
        {"本", true, {"kanji"}},
        {"ねこ", false, {"kana"}},
        {"ネコ", false, {"kana"}},
        // Romaji that is no English word, its kana a word, first as kana.
        {"neko", false, {"kana", "english"}},
        {"sake", false, {"english", "kana"}},
        {"Japan", false, {"english", "kana"}},
        {"cat", false, {"english"}},
    };
    HttpClient client = server.Client();
    // Ranked (the API's default) as the command line ranks, and in the
    // dictionary's order as it prints offsets.
    for (const bool ranked : {true, false}) {
      for (const Query& q : queries) {
        // 1000 is the highest limit the server takes, so as much of the list as possible is
        // compared. For the ranked round no order is sent at all, which tests the default itself
        // and not just the word "rank".
        auto res = client.Get(
            "/api/lookup?q=" + Encode(q.q) + (q.contains ? "&contains=1" : "") +
            "&limit=1000" + (ranked ? "" : "&order=dictionary"));
        ASSERT_TRUE(res) << q.q;
        ASSERT_EQ(res->status, 200) << q.q << res->body;
        EXPECT_EQ(res->Header("Content-Type"),
                  "application/json; charset=utf-8");
        json j = json::parse(res->body);
        EXPECT_EQ(j["query"], q.q);
        // The searches of the query as typed; any after them are of the
        // dictionary forms it may inflect (さけ: imperative of さく).
        ASSERT_GE(j["searches"].size(), q.as.size()) << q.q;
        for (std::size_t i = q.as.size(); i < j["searches"].size(); ++i)
          EXPECT_EQ(j["searches"][i]["as"], "deinflected") << q.q;
        // The searches as typed come first and in a fixed order: for "neko" entry 0 must be the
        // kana search and entry 1 the English one, while "sake" has them the other way round.
        for (std::size_t i = 0; i < q.as.size(); ++i) {
          const json& s = j["searches"][i];
          EXPECT_EQ(s["as"], q.as[i]) << q.q;
          const bool kana_of_romaji = q.as[i] == "kana" && q.q[0] < 0x7F;
          std::vector<std::uint32_t> want =
              Offsets(q.q, q.contains, kana_of_romaji, ranked);
          // The total counts all matches, not those sent, so it is compared before the list is
          // cut. With 1500 matches the total must be 1500 while the results hold the first 1000.
          EXPECT_EQ(s["total"], want.size()) << q.q;
          if (want.size() > 1000) want.resize(1000);  // the limit asked for
          EXPECT_EQ(Of(s), want) << q.q << " as " << q.as[i];
        }
      }
    }
  }
};

TEST_F(ServeTest, AnswersAsTheCommandLineDoes) {
  Build(Sample());
  // Port 0 lets the system choose a free port, so tests can run side by side. The port chosen is
  // in the first line the server prints, which is checked below.
  Server server(dir_, {"--port", "0"});
  ASSERT_GT(server.port(), 0) << server.first_line();
  EXPECT_EQ(server.first_line(), "LOOKIX: serving EDICT at http://127.0.0.1:" +
                                     std::to_string(server.port()) + "/");
  ExpectLikeTheCommandLine(server);

  // One answer whole.
  HttpClient client = server.Client();
  auto res = client.Get("/api/lookup?q=" + Encode("水"));
  ASSERT_TRUE(res);
  // Compared as parsed JSON, so the order of the fields in an object does not matter, but the
  // order of the results does. Offsets count bytes of the EUC-JP file, two to a Japanese
  // character: "水 [みず] /(n) water/" with its newline takes 22, the distance from 1365 to 1387.
  json want = json::parse(R"({"query": "水", "searches": [{"as": "kanji",
      "key": "水", "total": 2, "start": 0, "results": [
      {"offset": 1365, "headword": "水", "reading": "みず",
       "glosses": ["(n) water"], "common": false, "dictionary": "words",
       "labels": {"n": "noun"},
       "senses": [{"labels": [{"code": "n", "words": "noun"}],
                   "glosses": [{"labels": [], "text": "water"}]}]},
      {"offset": 1387, "headword": "水曜日", "reading": "すいようび",
       "glosses": ["(n-adv,n-t) Wednesday"], "common": false,
       "dictionary": "words",
       "labels": {"n-adv": "adverbial noun", "n-t": "noun of time"},
       "senses": [{"labels": [{"code": "n-adv", "words": "adverbial noun"},
                              {"code": "n-t", "words": "noun of time"}],
                   "glosses": [{"labels": [], "text": "Wednesday"}]}]}]}]})");
  EXPECT_EQ(json::parse(res->body), want) << res->body;
  // The limit, and why nothing is found.
  res = client.Get("/api/lookup?q=cat&limit=2");
  json j = json::parse(res->body);
  // The limit cuts the results and leaves the total alone: three lines match, two are sent.
  EXPECT_EQ(j["searches"][0]["total"], 3);
  EXPECT_EQ(j["searches"][0]["results"].size(), 2u);
  res = client.Get("/api/lookup?q=" + Encode("!?"));
  j = json::parse(res->body);
  // A query with no letter in it is still a good request. The search is answered, with the reason
  // in a field of its own, so that a client can tell "cannot be found" from "not found".
  EXPECT_EQ(j["searches"][0]["not_indexed"],
            "only words of the letters a to z are indexed");
  // A word the index leaves out is found all the same.
  res = client.Get("/api/lookup?q=I");
  j = json::parse(res->body);
  EXPECT_EQ(j["searches"][0]["as"], "english");
  EXPECT_EQ(j["searches"][0]["results"][0]["headword"], "私");
  EXPECT_FALSE(j["searches"][0].contains("not_indexed"));
  EXPECT_EQ(server.Stop(), 0);
}

TEST_F(ServeTest, RealDictionary) {
  const std::string& dict = RealDictionaryFitted();
  if (dict.empty())
    GTEST_SKIP() << "no /usr/share/edict/edict: apt-get install edict";
  Build(dict);
  Server server(dir_, {"--port", "0"});
  ASSERT_GT(server.port(), 0) << server.first_line();
  ExpectLikeTheCommandLine(server);
  auto res = server.Client().Get("/api/lookup?q=water");
  json j = json::parse(res->body);
  // This guards the next check: only with more than 100 matches does a page of exactly 100 show
  // that the default limit cut the list.
  EXPECT_GT(j["searches"][0]["total"], 100);
  EXPECT_EQ(j["searches"][0]["results"].size(), 100u);
}

// Pages of an answer, in both orders: each page the lines of the whole
// answer from its start on; past the end, none, with the total.
TEST_F(ServeTest, PagesOfAnAnswer) {
  Build(Sample());
  Server server(dir_, {"--port", "0"});
  HttpClient client = server.Client();
  for (const std::string order : {"rank", "dictionary"}) {
    const std::string base = "/api/lookup?q=cat&order=" + order;
    const json whole = json::parse(client.Get(base)->body)["searches"][0];
    const std::vector<std::uint32_t> all = Of(whole);
    // The page checks below are worked out for three lines. A change to the sample that adds or
    // removes a "cat" line must be followed here and in the total expected of each page.
    ASSERT_EQ(all.size(), 3u);
    for (std::size_t start = 0; start <= 4; ++start) {
      auto res = client.Get(base + "&limit=2&start=" + std::to_string(start));
      ASSERT_EQ(res->status, 200) << res->body;
      const json page = json::parse(res->body)["searches"][0];
      EXPECT_EQ(page["total"], 3) << start;
      // The start asked for comes back unchanged, even where it lies past the end.
      EXPECT_EQ(page["start"], start);
      std::vector<std::uint32_t> want;
      for (std::size_t i = start; i < all.size() && i < start + 2; ++i)
        want.push_back(all[i]);
      EXPECT_EQ(Of(page), want) << order << " from " << start;
    }
  }
  EXPECT_EQ(server.Stop(), 0);
}

TEST_F(ServeTest, InflectedWordsAndSentences) {
  Build(Dictionary({
      "食べる [たべる] /(v1,vt) to eat/(P)/",
      "猫 [ねこ] /(n) cat/(P)/",
      "が /(prt) subject marker particle/(P)/",
  }));
  Server server(dir_, {"--port", "0"});
  HttpClient client = server.Client();
  json j = json::parse(
      client.Get("/api/lookup?q=" + Encode("食べさせられなかった"))->body);
  // Two searches: the word as typed, which is no headword and so has a total of 0, and the
  // dictionary form it comes from.
  ASSERT_EQ(j["searches"].size(), 2u) << j;
  EXPECT_EQ(j["searches"][0]["as"], "kanji");
  EXPECT_EQ(j["searches"][0]["total"], 0);
  // A reference into j, which the next look-up overwrites, so d must not be used after that.
  const json& d = j["searches"][1];
  EXPECT_EQ(d["as"], "deinflected");
  EXPECT_EQ(d["key"], "食べる");
  // The steps run from the dictionary form outwards to the word typed: 食べる, causative 食べさせる,
  // passive 食べさせられる, negative 食べさせられない, past 食べさせられなかった.
  EXPECT_EQ(d["via"], json::parse(R"(["causative", "passive", "negative",
                                        "past"])"));
  EXPECT_EQ(d["total"], 1);
  EXPECT_EQ(d["results"][0]["headword"], "食べる");
  // Romaji: the English search, the kana, then the dictionary form.
  j = json::parse(client.Get("/api/lookup?q=tabeta")->body);
  ASSERT_EQ(j["searches"].size(), 3u) << j;
  EXPECT_EQ(j["searches"][2]["key"], "たべる");
  EXPECT_EQ(j["searches"][2]["via"], json::parse(R"(["past"])"));
  // A phrase: its words, then the lines of each word found.
  j = json::parse(client.Get("/api/lookup?q=" + Encode("猫が猫"))->body);
  // 猫 stands twice in the phrase and twice among the words of the split, but it is looked up once:
  // entry 1 is the split, entry 2 the lines of 猫, entry 3 those of が.
  ASSERT_EQ(j["searches"].size(), 4u) << j;
  EXPECT_EQ(j["searches"][1], json::parse(R"({"as": "split", "key": "猫が猫",
      "words": [{"text": "猫", "key": "猫"}, {"text": "が", "key": "が"},
                {"text": "猫", "key": "猫"}]})"));
  EXPECT_EQ(j["searches"][2]["as"], "word");
  EXPECT_EQ(j["searches"][2]["key"], "猫");
  EXPECT_EQ(j["searches"][3]["key"], "が");
  EXPECT_EQ(server.Stop(), 0);
}

// A query that finds nothing: the nearest words the dictionaries hold, in
// a field of their own; none where something is found, or nothing is near.
TEST_F(ServeTest, SuggestionsForATypo) {
  // The glosses are chosen by their distance from "watr": "water" needs one letter more and "war"
  // one letter less, while "cat" takes two changes and "hot" three, so those two must stay out.
  Build(Dictionary({
      "水 [みず] /(n) water/(P)/",
      "湯 [ゆ] /(n) hot water/(P)/",
      "戦争 [せんそう] /(n) war/(P)/",
      "猫 [ねこ] /(n) cat/(P)/",
  }));
  Server server(dir_, {"--port", "0"});
  HttpClient client = server.Client();
  json j = json::parse(client.Get("/api/lookup?q=watr")->body);
  EXPECT_EQ(j["suggestions"], json::parse(R"(["water", "war"])")) << j;
  EXPECT_EQ(j["searches"][0]["total"], 0);
  j = json::parse(client.Get("/api/lookup?q=" + Encode("ねご"))->body);
  EXPECT_EQ(j["suggestions"], json::parse(R"(["ねこ"])")) << j;
  for (const char* found : {"water", "xyzzy"}) {
    j = json::parse(client.Get(std::string("/api/lookup?q=") + found)->body);
    // The field is left out altogether, not sent as an empty list, so its presence alone tells a
    // client that there is something to suggest.
    EXPECT_FALSE(j.contains("suggestions")) << j;
  }
  EXPECT_EQ(server.Stop(), 0);
}

// A text cut into its words: every character once and in order, a word's
// reading over the text as it stands, the limits of a text refused with a
// status of their own.
TEST_F(ServeTest, ATextReadWithItsReadings) {
  Build(Dictionary({
      "食べる [たべる] /(v1,vt) to eat/(P)/",
      "猫 [ねこ] /(n) cat/(P)/",
      "が /(prt) subject marker particle/(P)/",
  }));
  // The length is given because the bytes begin with a NUL, where a plain C string would end. They
  // are no usable font, which does not matter here: the test asks only that the same eight bytes
  // come back.
  WriteFile(Path("font.ttf"), std::string("\0\1\0\0font", 8));
  Server server(dir_, {"--port", "0", "--stroke-font", Path("font.ttf")});
  HttpClient client = server.Client();
  // One text for the main cases: words that touch, an inflected verb, and a tail of punctuation, a
  // line break, Hangul and Latin letters that no dictionary line here covers.
  const std::string text = "猫が食べました。\n한 cat";
  auto res = client.Send("POST", "/api/text", text);
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(res->Header("Cache-Control"), "no-store");
  const json words = json::parse(res->body)["words"];
  // The texts joined give the input back, line break included. The key is the dictionary form, but
  // the reading covers the text as it stands, たべました and not たべる. が is kana already and has no
  // reading, and the tail that is no word comes as one piece with neither key nor reading.
  EXPECT_EQ(words, json::parse(R"([
      {"key": "猫", "reading": "ねこ", "text": "猫"},
      {"key": "が", "text": "が"},
      {"key": "食べる", "reading": "たべました", "text": "食べました",
       "via": ["polite", "past"]},
      {"text": "。\n한 cat"}])"));
  // The same connection reads the next text.
  res = client.Send("POST", "/api/text", "猫");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // Many at once, on characters not read before, share the lines each
  // first character is read for, and get the same answer.
  const std::string other = "食べる猫、食べた猫";
  std::vector<std::thread> readers;
  // Each thread writes only its own slot and the slots are read after the joins, so no lock is
  // needed. The vector must have its full size before the threads start, since growing it would
  // move the slots under them.
  std::vector<std::string> answers(8);
  for (int i = 0; i < 8; ++i) {
    // i is captured by value because the loop changes it while the threads run; the rest is shared
    // by reference and outlives them, as they are joined below.
    readers.emplace_back([&, i] {
      HttpClient own = server.Client();
      auto r = own.Send("POST", "/api/text", other);
      // A request that fails leaves its slot empty, and the comparison after the joins reports it.
      if (r && r->status == 200) answers[i] = r->body;
    });
  }
  for (std::thread& t : readers) t.join();
  // Checked before the eight are compared: eight failed requests would leave eight empty strings,
  // which are all equal.
  EXPECT_NE(answers[0].find("\"text\":\"食べた\""), std::string::npos)
      << answers[0];
  for (const std::string& a : answers) EXPECT_EQ(a, answers[0]);

  struct Case {
    std::string body;
    int status;
    std::string error;
  };
  const Case cases[] = {
      {" \n\t ", 400, "the text is empty"},
      {"\xff\xfe", 400, "the text is not UTF-8"},
      {[] {
         // 2001 characters of three bytes make 6003 bytes, which is under the 8192 of the size
         // limit, so it is the count of characters that refuses this text, with 400. The next case
         // is one byte over the size limit and gets 413.
         std::string s;
         for (int i = 0; i < 2001; ++i) s += "猫";
         return s;
       }(),
       400, "the text is longer than 2000 characters"},
      {std::string(8193, 'a'), 413,
       "the text is larger than 8 KiB: send at most 2000 characters at a "
       "time"},
  };
  for (const Case& c : cases) {
    res = client.Send("POST", "/api/text", c.body);
    ASSERT_TRUE(res) << c.error;
    EXPECT_EQ(res->status, c.status) << c.error;
    EXPECT_EQ(json::parse(res->body)["error"], c.error);
  }
  res = client.Get("/api/text");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 405);
  // The look-up paths take GET and HEAD; this one takes POST, and the 405 has to name it.
  EXPECT_EQ(res->Header("Allow"), "POST");

  // Raw: a body with no length, and a client that waits to be asked for
  // its body.
  const auto raw = [&](const std::string& request) {
    // A socket of its own, so the request goes out byte for byte as written, with no header added.
    // It is closed here after the reply is read, so each call opens a new one.
    const int fd = ConnectTo(server.port());
    EXPECT_TRUE(SendAll(fd, request));
    bool closed = false;
    std::string reply = ReadUntilClosed(fd, 5000, &closed);
    ::close(fd);
    return reply;
  };
  // The body's bytes are sent, but without a Content-Length the server cannot know where they end,
  // so it asks for the length with 411.
  EXPECT_TRUE(raw("POST /api/text HTTP/1.1\r\nHost: localhost\r\n\r\n猫")
                  .starts_with("HTTP/1.1 411 "));
  const int fd = ConnectTo(server.port());
  // Only the headers go out here. The length is 3 because 猫 is three bytes in UTF-8, and
  // "Connection: close" makes the server end the connection after its answer, which is what the
  // read to the end below waits for.
  ASSERT_TRUE(SendAll(fd,
                      "POST /api/text HTTP/1.1\r\nHost: localhost\r\n"
                      "Content-Length: 3\r\nExpect: 100-continue\r\n"
                      "Connection: close\r\n\r\n"));
  char buf[64];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  // read gives 0 at the end of the stream and -1 on an error; both become an empty string here, as
  // -1 taken for a length would be a huge number. The body must not be sent before this interim
  // reply has come, or the test would not show that the server asks for it.
  EXPECT_EQ(std::string(buf, n > 0 ? n : 0), "HTTP/1.1 100 Continue\r\n\r\n");
  ASSERT_TRUE(SendAll(fd, "猫"));
  bool closed = false;
  const std::string reply = ReadUntilClosed(fd, 5000, &closed);
  ::close(fd);
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 ")) << reply;
  EXPECT_NE(reply.find("\"reading\":\"ねこ\""), std::string::npos) << reply;

  // The stroke-order font, as it is on disk.
  res = client.Get("/font/stroke-order.ttf");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->Header("Content-Type"), "font/ttf");
  EXPECT_EQ(res->body, std::string("\0\1\0\0font", 8));
  EXPECT_EQ(server.Stop(), 0);

  // A font that is not there does not keep the server from starting; only the font's own path
  // answers with an error.
  Server without(dir_, {"--port", "0", "--stroke-font", Path("none.ttf")});
  res = without.Client().Get("/font/stroke-order.ttf");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
  EXPECT_EQ(json::parse(res->body)["error"],
            "the stroke-order font is not installed: install the package "
            "fonts-kanjistrokeorders");
  EXPECT_EQ(without.Stop(), 0);
}

// KANJIDIC's line of 本, and one of a kanji with fewer fields.
const std::vector<std::string> kKanjidic = {
    "本 4B5C U672c B2 C75 G1 S5 F10 J4 N96 ホン もと T1 まと ごう {book} "
    "{present} {main} {origin} {true} {real} "
    "{counter for long cylindrical things} ",
    "唖 3022 U5516 B30 S10 S11 ア アク おし -お.し {mute} {dumb}",
};

TEST_F(ServeTest, KanjiDetails) {
  Build(Sample());
  WriteFile(Path("KANJIDIC"), Dictionary(kKanjidic));
  Server server(dir_, {"--port", "0"});
  HttpClient client = server.Client();
  // Each number with its words, as LOOKIX kanji says them.
  const json hon = json::parse(R"json({"literal": "本", "strokes": 5, "grade": 1,
      "grade_words": "jōyō, taught in grade 1",
      "frequency": 10, "frequency_words": "the 10th most used in newspapers",
      "jlpt": 4, "jlpt_words": "old level 4 of 4, the easiest",
      "radical": 2, "radical_words": "⼁ (2)", "on": ["ホン"], "kun": ["もと"],
      "nanori": ["まと", "ごう"], "meanings": ["book", "present", "main",
      "origin", "true", "real", "counter for long cylindrical things"]})json");
  // Fields that the line lacks, such as the grade or the nanori, are absent from the record, not
  // null or empty. Of the two stroke counts S10 and S11 the first is given. Readings in katakana
  // are "on" and those in hiragana "kun", with the hyphen and dot of -お.し kept; in 本's line, the
  // ones after T1 are the nanori.
  const json ao = json::parse(R"json({"literal": "唖", "strokes": 10,
      "radical": 30, "radical_words": "⼝ (30)", "on": ["ア", "アク"],
      "kun": ["おし", "-お.し"],
      "meanings": ["mute", "dumb"]})json");
  struct Case {
    std::string c;
    int status;
    json want;  // the records, or the error
  };
  // The long case puts 唖 before 本, the reverse of the file, so it also shows that the records
  // follow the query and not KANJIDIC. A character without a record is passed over as long as
  // another has one; only when none has does the answer become 404.
  const Case cases[] = {
      {"本", 200, json::array({hon})},
      // In their order, each once; what KANJIDIC lacks left out.
      {"唖水本唖ね", 200, json::array({ao, hon})},
      {"水", 404, "KANJIDIC has none of these characters"},
      {"", 400, "c is empty"},
      {std::string(33, 'a'), 400, "c holds more than 32 characters"},
  };
  for (const Case& c : cases) {
    auto res = client.Get("/api/kanji?c=" + Encode(c.c));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << c.c << res->body;
    const json j = json::parse(res->body);
    // Only the field that goes with the status is read, since j is const and operator[] needs the
    // key to exist. want holds either an array of records or a string, so one comparison serves
    // both.
    EXPECT_EQ(c.status == 200 ? j["kanji"] : j["error"], c.want) << c.c;
  }
  for (const char* bad : {"/api/kanji", "/api/kanji?c=%FF"}) {
    auto res = client.Get(bad);
    EXPECT_EQ(res->status, 400) << bad;
  }
  // KANJIDIC written again under the server: read again.
  WriteFile(Path("KANJIDIC"), Dictionary({kKanjidic[1]}));
  // 本's line is gone from the new file, so the same running server must now say 404; a copy kept
  // from before would still give 200.
  EXPECT_EQ(client.Get("/api/kanji?c=" + Encode("本"))->status, 404);
  // Without it, the rest answers as before.
  ASSERT_EQ(std::remove(Path("KANJIDIC").c_str()), 0);
  auto res = client.Get("/api/kanji?c=" + Encode("本"));
  // 503 and not 404: with the file gone the server cannot say whether the character has a record.
  EXPECT_EQ(res->status, 503);
  EXPECT_EQ(json::parse(res->body)["error"],
            "kanji details need KANJIDIC (the kanjidic package)");
  EXPECT_EQ(client.Get("/api/lookup?q=water")->status, 200);
  EXPECT_EQ(server.Stop(), 0);
}

TEST_F(ServeTest, BadRequests) {
  Build(Sample());
  Server server(dir_, {"--port", "0"});
  HttpClient client = server.Client();
  struct Case {
    std::string path;
    int status;
    std::string error;
  };
  // The numbers sit just past their bounds: 257 bytes, limits 0 and 1001, and a start of
  // 4294967296, one more than 32 bits hold. "5x" shows that digits with something after them are
  // refused, not read as 5. %C0%AF is a two-byte spelling of "/" that UTF-8 forbids. EDICT does
  // lie in the served directory, yet asking for it gives the same answer as a path that does not
  // exist, however the dots are written.
  const Case cases[] = {
      {"/api/lookup", 400, "the query is empty"},
      {"/api/lookup?q=", 400, "the query is empty"},
      {"/api/lookup?q=" + std::string(257, 'a'), 400,
       "the query is longer than 256 bytes"},
      {"/api/lookup?q=%FF%FE", 400, "the query is not UTF-8"},
      {"/api/lookup?q=%C0%AF", 400, "the query is not UTF-8"},
      {"/api/lookup?q=cat&limit=0", 400,
       "limit must be a number from 1 to 1000"},
      {"/api/lookup?q=cat&limit=1001", 400,
       "limit must be a number from 1 to 1000"},
      {"/api/lookup?q=cat&limit=ten", 400,
       "limit must be a number from 1 to 1000"},
      {"/api/lookup?q=cat&limit=5x", 400,
       "limit must be a number from 1 to 1000"},
      {"/api/lookup?q=cat&order=x", 400, "order must be rank or dictionary"},
      {"/api/lookup?q=cat&order=", 400, "order must be rank or dictionary"},
      {"/api/lookup?q=cat&start=-1", 400, "start must be a number from 0 up"},
      {"/api/lookup?q=cat&start=abc", 400, "start must be a number from 0 up"},
      {"/api/lookup?q=cat&start=", 400, "start must be a number from 0 up"},
      {"/api/lookup?q=cat&start=4294967296", 400,
       "start must be a number from 0 up"},
      {"/etc/passwd", 404, "there is nothing at this path"},
      {"/../../etc/passwd", 404, "there is nothing at this path"},
      {"/%2e%2e/%2e%2e/etc/passwd", 404, "there is nothing at this path"},
      {"//", 404, "there is nothing at this path"},
      {"/api/", 404, "there is nothing at this path"},
      {"/page.js/../../EDICT", 404, "there is nothing at this path"},
      {"/EDICT", 404, "there is nothing at this path"},
  };
  for (const Case& c : cases) {
    auto res = client.Get(c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path;
    EXPECT_EQ(json::parse(res->body)["error"], c.error) << c.path;
    // The header must be on the error replies too, not only on the page.
    EXPECT_EQ(res->Header("X-Content-Type-Options"), "nosniff");
  }
  // Wrapped as functions because the three calls differ in method, path and body; the loop then
  // checks the same refusal for each.
  const std::function<std::optional<HttpReply>()> other_methods[] = {
      [&] { return client.Send("POST", "/api/lookup?q=cat", "x"); },
      [&] { return client.Send("PUT", "/", "x"); },
      [&] { return client.Send("DELETE", "/"); },
  };
  for (const auto& send : other_methods) {
    auto res = send();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 405);
    EXPECT_EQ(json::parse(res->body)["error"], "only GET and HEAD are served");
  }
  auto head = client.Head("/api/lookup?q=cat");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  // HEAD gives the status that GET would, with no body.
  EXPECT_EQ(head->body, "");
  auto page = client.Get("/");
  ASSERT_TRUE(page);
  // With 'self' as the only source, the browser runs scripts from this server's own address and no
  // inline ones. That is why the page must load its script by a src, as checked below.
  EXPECT_EQ(page->Header("Content-Security-Policy"),
            "default-src 'self'; frame-ancestors 'none'");
  EXPECT_EQ(page->Header("X-Frame-Options"), "DENY");
  EXPECT_EQ(page->Header("X-Content-Type-Options"), "nosniff");
  // Only the beginning of the tag is matched; what follows "v=" is left open.
  EXPECT_NE(page->body.find("<script src=\"/page.js?v="), std::string::npos);
  // A character that EUC-JP lacks is found nowhere, and said so.
  auto res = client.Get("/api/lookup?q=" + Encode("한"));
  // The query is good UTF-8, so unlike %FF%FE it is answered with 200, and the reason stands in
  // the search.
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(json::parse(res->body)["searches"][0]["not_indexed"]
                .get<std::string>()
                .find("has no EUC-JP form"),
            std::string::npos);
  EXPECT_EQ(server.Stop(), 0);
}

TEST_F(ServeTest, ManyClientsAtOnce) {
  Build(Sample());
  Server server(dir_, {"--port", "0"});
  const std::vector<std::string> queries = {"water", "cat", "ねこ", "日本",
                                            "neko"};
  // The answers are fetched one after another first and serve as the measure for those given under
  // load.
  std::vector<std::string> want;
  {
    HttpClient client = server.Client();
    for (const std::string& q : queries)
      want.push_back(client.Get("/api/lookup?q=" + Encode(q))->body);
  }
  // The threads only count, and the checks are made after the joins on the main thread. The
  // counters are atomic because sixteen threads raise them.
  std::atomic<int> right{0}, wrong{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < 16; ++t) {
    clients.emplace_back([&, t] {
      HttpClient client = server.Client();
      for (int i = 0; i < 200; ++i) {
        // Each client starts at another place in the list, so different queries are under way at
        // once: with five queries, client 3 asks for number 3, then 4, then 0.
        std::size_t k = static_cast<std::size_t>(t + i) % queries.size();
        auto res = client.Get("/api/lookup?q=" + Encode(queries[k]));
        (res && res->status == 200 && res->body == want[k] ? right : wrong)++;
      }
    });
  }
  for (std::thread& c : clients) c.join();
  // Both counts are checked: 16 clients with 200 requests each make 3200 right answers and no
  // wrong one.
  EXPECT_EQ(right, 16 * 200);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(server.Stop(), 0);
}

TEST_F(ServeTest, FilesRebuiltAndCutShortUnderIt) {
  const std::string old_dict = Sample();
  Build(old_dict);
  Server server(dir_, {"--port", "0"});
  HttpClient client = server.Client();
  const std::string old_answer =
      client.Get("/api/lookup?q=water&order=dictionary")->body;

  // A changed dictionary: a line that holds "water" more, at the front.
  const std::string new_dict = old_dict.substr(0, old_dict.find('\n') + 1) +
                               "\xb3\xa4 [\xa4\xa6\xa4\xdf] /(n) sea water/\n" +
                               old_dict.substr(old_dict.find('\n') + 1);
  std::atomic<bool> building{true};
  std::atomic<int> bad{0}, busy{0};
  // A plain set without a lock: only the hammer thread touches it until the join, and the main
  // thread only after.
  std::set<std::string> answers;  // every 200 answered while building
  std::thread hammer([&] {
    HttpClient c = server.Client();
    while (building) {
      auto res = c.Get("/api/lookup?q=water&order=dictionary");
      // While the files change, three things can come back: no reply, which is bad; a 503, which
      // must carry the message for a rebuild; or a 200, whose body is kept and judged after the
      // builds.
      if (!res) {
        ++bad;
      } else if (res->status == 503) {
        ++busy;
        if (json::parse(res->body)["error"] !=
            "the index files are being rebuilt")
          ++bad;
      } else if (res->status == 200) {
        answers.insert(res->body);
      } else {
        ++bad;
      }
    }
  });
  for (int round = 0; round < 5; ++round) {
    // Rounds 0, 2 and 4 write the new dictionary, so after five rounds the new one stands, as the
    // checks below expect. With an even number of rounds the old one would.
    WriteFile(Path("EDICT"), round % 2 == 0 ? new_dict : old_dict);
    // Until both index programs have run, the indexes belong to the other dictionary. The added
    // line is 26 bytes long, so the offset of each line after it is off by 26, and a server that
    // mixed the files would read from the middle of lines.
    ASSERT_EQ(RunProgram(kGlosix, {}, dir_).status, 0);
    ASSERT_EQ(RunProgram(kKantix, {}, dir_).status, 0);
  }
  // Cleared only after the last build, so the requests cover all five rounds. The join has to come
  // before bad and answers are judged.
  building = false;
  hammer.join();
  EXPECT_EQ(bad, 0);
  // Once the build is done, the new files answer.
  auto res = client.Get("/api/lookup?q=water&order=dictionary");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  json j = json::parse(res->body);
  EXPECT_EQ(j["searches"][0]["total"], 2) << res->body;
  // 海 comes first because the look-up asks for the dictionary's order and its line was put in
  // right after the first.
  EXPECT_EQ(j["searches"][0]["results"][0]["headword"], "海");
  // Between builds, the answers were those of the old or the new files.
  answers.erase(old_answer);
  answers.erase(res->body);
  // Once the old and the new answer are taken out, whatever is left mixed the two. begin() is read
  // only when the check fails, that is, when the set is not empty.
  EXPECT_TRUE(answers.empty()) << *answers.begin();

  // A file cut short: a clear 503, never a crash; whole again, answers.
  const std::string kantix = ReadFile(Path("KANTIX.DIC"));
  // truncate shortens the file in place, so a program that already has it open sees it shrink,
  // which writing a new file and renaming it would not do.
  ASSERT_EQ(::truncate(Path("KANTIX.DIC").c_str(), 30000), 0);
  res = client.Get("/api/lookup?q=" + Encode("日本"));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 503);
  EXPECT_EQ(json::parse(res->body)["error"],
            "the index files are being rebuilt");
  WriteFile(Path("KANTIX.DIC"), kantix);
  res = client.Get("/api/lookup?q=" + Encode("日本"));
  ASSERT_TRUE(res);
  // Whole again, the file is taken up by the same server without a restart.
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(server.Stop(), 0);
}

// Files taken away are missing, not being rebuilt, and the answer says
// what to do; put back, they answer again.
TEST_F(ServeTest, FilesTakenAwayAreMissing) {
  Build(Sample());
  Server server(dir_, {"--port", "0"});
  HttpClient client = server.Client();
  // A look-up that works comes first, so the server has already answered from these files when
  // they go away.
  ASSERT_EQ(client.Get("/api/lookup?q=water")->status, 200);
  // Renamed, not deleted, so that the very same files can be put back below.
  for (const char* f : {"EDICT", "GLOSIX.DIC", "KANTIX.DIC"})
    ASSERT_EQ(::rename(Path(f).c_str(), Path(std::string(f) + ".away").c_str()),
              0);
  auto res = client.Get("/api/lookup?q=water");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 503);
  EXPECT_EQ(json::parse(res->body)["error"],
            "the dictionary's files are missing: on Debian, sudo apt install "
            "edict edict-indexes builds the system index; or build a set "
            "with build-dictionary-set DIR and serve it with LOOKIX serve "
            "--set DIR");
  for (const char* f : {"EDICT", "GLOSIX.DIC", "KANTIX.DIC"})
    ASSERT_EQ(::rename(Path(std::string(f) + ".away").c_str(), Path(f).c_str()),
              0);
  // The server must look for the files again by itself; it is not restarted after they return.
  EXPECT_EQ(client.Get("/api/lookup?q=water")->status, 200);
  EXPECT_EQ(server.Stop(), 0);
}

TEST_F(ServeTest, RefusesFilesThatDoNotAgreeBeforeItListens) {
  Build(Sample());
  // A dictionary of seven bytes, written after the indexes were built from the sample. Offsets
  // that the sample's lines have, such as 1365, lie far past its end.
  WriteFile(Path("other"), "\xbf\xe5 /x/\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Each case gives the beginning of the message, so the one about GLOSIX.DIC can stop before the
  // number of the offset. The -e case hands over an index that exists but is of the wrong kind,
  // which must be told from its content and not from its name.
  const Case cases[] = {
      {{"-d", "nothere"}, "LOOKIX: nothere: No such file or directory\n"},
      {{"-d", "other"}, "LOOKIX: GLOSIX.DIC: lists offset"},
      {{"-e", "KANTIX.DIC"},
       "LOOKIX: KANTIX.DIC: not an English index: its table does not begin "
       "with the offset 40000\n"},
      {{"--port", "x"},
       "LOOKIX: serve: --port takes a number from 0 to 65535\n"},
      {{"--port"}, "LOOKIX: serve: option --port needs a value\n"},
      {{"--bogus", "1"}, "LOOKIX: serve: unknown option --bogus\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"serve"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = RunProgram(kLookix, args, dir_);
    // The run has to end by itself with status 2 and print nothing on standard output, where a
    // server that starts prints its address.
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.out, "");
    // rfind with position 0 looks only at the start, so this asks that the message begin with the
    // expected text.
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
  }
  // Another address than loopback is said to be reachable from elsewhere.
  Server server(dir_, {"--port", "0", "--listen", "0.0.0.0"});
  ASSERT_GT(server.port(), 0);
  EXPECT_EQ(server.Stop(), 0);
  EXPECT_NE(server.err().find("reachable from other machines"),
            std::string::npos);
}

// The page in headless Chromium, which runs its script and fetches the
// look-ups as a person's browser would: what a hostile dictionary line
// becomes. What a person does on the page is tested by keystrokes, in
// tests/page.
std::string Chromium() {
  // The variable CHROMIUM wins and is taken as it is, with no check that it can be run. Otherwise
  // the first of the two usual paths that is executable is used; an empty result makes the page
  // test skip itself.
  if (const char* c = std::getenv("CHROMIUM")) return c;
  for (const char* c : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (::access(c, X_OK) == 0) return c;
  return "";
}

// Adds a browser to the fixture, so a page test builds its files and starts its server as the
// others do.
class PageTest : public ServeTest {
 protected:
  std::string Dom(const Server& server, const std::string& path) {
    // The profile lies in the test's own directory, so no state of another browser or run gets in.
    // The virtual time budget lets the page's script and its fetches finish before the document is
    // printed; without it the dump could show the page before any result.
    std::vector<std::string> args = {
        "--headless",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--user-data-dir=" + Path("chromium-profile"),
        "--virtual-time-budget=5000",
        "--dump-dom",
        "http://127.0.0.1:" + std::to_string(server.port()) + path};
    // Chromium refuses to start as root without it; users are not root.
    if (::geteuid() == 0) args.insert(args.begin(), "--no-sandbox");
    // Only the printed document is returned. If the browser fails to start, it is empty, and the
    // test's check of the title reports it.
    return RunProgram(Chromium(), args, dir_).out;
  }
};

TEST_F(PageTest, HostileLinesShowAsText) {
  if (Chromium().empty())
    GTEST_SKIP() << "no chromium: apt-get install chromium";
  // Both entries hold "water", so one query brings up both: one has markup in its reading and in
  // its gloss, the other a pair of script tags. Either would set the title to "owned" if the
  // browser took it for markup.
  Build(std::string("\xa1\xa1 /header/\n") +
        "\xbf\xe5 [<b>bold</b>] /<img src=x "
        "onerror=\"document.title='owned'\"> water/\n" +
        "\xbf\xe5\xbf\xe5 /</script><script>document.title='owned'</script> "
        "water/\n");
  Server server(dir_, {"--port", "0"});
  std::string dom = Dom(server, "/?q=water");
  // The title names the query, and nothing a line holds ran.
  EXPECT_NE(dom.find("<title>water \xe2\x80\x94 LOOKIX</title>"),
            std::string::npos)
      << dom;
  // The title is the witness: it changes if the image's handler or the script runs.
  EXPECT_EQ(dom.find("owned</title>"), std::string::npos);
  EXPECT_EQ(dom.find("<img"), std::string::npos) << dom;
  EXPECT_EQ(dom.find("<b>"), std::string::npos) << dom;
  // It is not enough that no element appears; the text has to be there, escaped. The quotes stand
  // as they are because a document written out as HTML escapes <, > and & in text but not quotes.
  EXPECT_NE(dom.find("&lt;img src=x onerror=\"document.title='owned'\"&gt;"),
            std::string::npos)
      << dom;
  // A slash ends a gloss, so "</script>" stands in two.
  EXPECT_NE(dom.find("script&gt;&lt;script&gt;document.title='owned'&lt;"),
            std::string::npos)
      << dom;
  // The reading stands in brackets, so its slash does not cut it, unlike one in a gloss, and it
  // shows whole.
  EXPECT_NE(dom.find("&lt;b&gt;bold&lt;/b&gt;"), std::string::npos) << dom;
}

}  // namespace
}  // namespace testing_util
