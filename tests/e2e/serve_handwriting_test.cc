// Drawing a kanji to find it, as the page and an attacker send drawings to
// LOOKIX serve: the candidates of a drawing, bad drawings refused with what
// is wrong, and the server answering on.
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/http_client.h"
#include "tests/e2e/test_server.h"
#include "tests/e2e/test_util.h"

namespace testing_util {
namespace {

using nlohmann::json;

// Each test starts its own server process over a dictionary with the one entry 十, posts strokes as
// JSON over HTTP, and checks status, headers and body. SetUp builds that dictionary first and
// skips the test when the model file can't be read. Ten makes the one good drawing, which the
// tests also use to show that the server still answers after a refusal or with a model given by
// name.
constexpr char kModel[] =
    "/usr/share/tegaki/models/zinnia/handwriting-ja.model";

// 十 on a pad of 300 by 300, as a mouse draws it: points along each line.
std::string Ten() {
  // Strokes are a list of lines, each a list of [x, y] points, in the order drawn: the horizontal
  // one first, then the vertical.
  json strokes = json::array();
  json across = json::array(), down = json::array();
  for (int i = 0; i <= 10; ++i) {
    // Integer division makes the line rise slightly, as by hand: from (30, 140) at i = 0 through
    // (102, 139) at i = 3 to (270, 135) at i = 10, all inside the pad.
    across.push_back({30 + 24 * i, 140 - i / 2});
    down.push_back({150, 30 + 25 * i});
  }
  strokes.push_back(across);
  strokes.push_back(down);
  return json{{"width", 300}, {"height", 300}, {"strokes", strokes}}.dump();
}

class ServeHandwritingTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // GTEST_SKIP returns from SetUp at once, so neither the build nor the test body runs without
    // the model.
    if (::access(kModel, R_OK) != 0)
      GTEST_SKIP() << "no handwriting model: install tegaki-zinnia-japanese";
    Build(Dictionary({"十 [じゅう] /(num) ten/(P)/"}));
  }
};

TEST_F(ServeHandwritingTest, ADrawingsCandidatesBestFirst) {
  TestServer server(dir_, {"--port", "0"});
  HttpClient client = server.Client();
  auto res = client.Send("POST", "/api/handwriting", Ten());
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(res->Header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(res->Header("Cache-Control"), "no-store");
  const json candidates = json::parse(res->body)["candidates"];
  // Without n in the query, ten candidates come back.
  ASSERT_EQ(candidates.size(), 10u);
  EXPECT_EQ(candidates[0]["text"], "十");
  // Neighbours are compared, so equal scores pass and only a rise down the list fails.
  for (std::size_t i = 1; i < candidates.size(); ++i)
    EXPECT_GE(candidates[i - 1]["score"], candidates[i]["score"]) << i;
  // Both ends of the range n may take; the other test has 0 and 51 refused.
  for (const char* n : {"1", "50"}) {
    res = client.Send("POST", std::string("/api/handwriting?n=") + n, Ten());
    ASSERT_TRUE(res);
    EXPECT_EQ(json::parse(res->body)["candidates"].size(), std::stoul(n));
  }
  // Many at once get what one gets: each on a recognizer of its own.
  std::vector<std::string> answers(8);
  // The threads need no lock: each writes only its own element, and the vector keeps its size
  // until all are joined. The index is captured by value because the loop goes on changing it.
  std::vector<std::thread> drawers;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    drawers.emplace_back([&, i] {
      HttpClient own = server.Client();
      auto r = own.Send("POST", "/api/handwriting?n=20", Ten());
      // A failed request leaves its element empty, so it differs from the others' answers below.
      if (r && r->status == 200) answers[i] = r->body;
    });
  }
  for (std::thread& t : drawers) t.join();
  for (const std::string& a : answers) EXPECT_EQ(a, answers[0]);
  EXPECT_NE(answers[0].find("\"text\":\"十\""), std::string::npos);
  EXPECT_EQ(server.Stop(), 0);
  EXPECT_EQ(server.err(), "");
}

TEST_F(ServeHandwritingTest, BadDrawingsRefusedAndTheServerAnswersOn) {
  TestServer server(dir_, {"--port", "0"});
  HttpClient client = server.Client();
  struct Case {
    std::string target;
    std::string body;
    int status;
    std::string error;
  };
  // Left open on purpose: each case that uses it adds the strokes and the closing brace.
  const std::string head = R"({"width":300,"height":300,"strokes":)";
  // Strokes, points and bytes are counted from 1 in the messages. The values sit just past the
  // limits: y = 301 where 300 is still inside, and 65537 bytes, one more than 64 * 1024. That last
  // body is all blanks, so a 413 instead of a 400 shows that its size is judged before its
  // content.
  const Case cases[] = {
      {"/api/handwriting", "", 400, "the drawing ends early: '{' expected"},
      {"/api/handwriting", "十", 400,
       "the body is not JSON of a drawing: '{' expected at byte 1"},
      {"/api/handwriting", head + "[[[10,10]],[]]}", 400,
       "stroke 2 has no point"},
      {"/api/handwriting", head + "[[[10,301]]]}", 400,
       "point 1 of stroke 1 lies outside the drawing (x from 0 to 300, y "
       "from 0 to 300)"},
      {"/api/handwriting", R"({"width":300,"strokes":[[[1,1]]]})", 400,
       "the drawing has no height"},
      {"/api/handwriting?n=0", Ten(), 400, "n is a number from 1 to 50"},
      {"/api/handwriting?n=51", Ten(), 400, "n is a number from 1 to 50"},
      {"/api/handwriting?n=", Ten(), 400, "n is a number from 1 to 50"},
      {"/api/handwriting", std::string(65537, ' '), 413,
       "the drawing is larger than 64 KiB: send at most 64 strokes of 2048 "
       "points in all"},
  };
  for (const Case& c : cases) {
    auto res = client.Send("POST", c.target, c.body);
    ASSERT_TRUE(res) << c.error;
    EXPECT_EQ(res->status, c.status) << c.error;
    EXPECT_EQ(json::parse(res->body)["error"], c.error);
  }
  auto res = client.Get("/api/handwriting");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 405);
  EXPECT_EQ(res->Header("Allow"), "POST");
  EXPECT_EQ(json::parse(res->body)["error"], "a drawing is sent by POST");

  // Too long, told from the Content-Length before a byte of the body: the
  // reply comes, and the connection closes.
  const int fd = ConnectTo(server.port());
  // No body follows the headers, so a server that waited for the announced bytes would send no
  // reply here.
  ASSERT_TRUE(SendAll(fd,
                      "POST /api/handwriting HTTP/1.1\r\nHost: localhost\r\n"
                      "Content-Length: 1000000\r\n\r\n"));
  bool closed = false;
  const std::string reply = ReadUntilClosed(fd, 5000, &closed);
  ::close(fd);
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 413 ")) << reply;
  EXPECT_TRUE(closed);

  // And on: a look-up, and a drawing.
  HttpClient after = server.Client();
  // The word is the gloss of the entry built in SetUp; a plain look-up shows that more than the
  // drawing route still works.
  res = after.Get("/api/lookup?q=ten");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  res = after.Send("POST", "/api/handwriting", Ten());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(server.Stop(), 0);
}

TEST_F(ServeHandwritingTest, AModelAskedForMustBeThere) {
  const std::string missing = Path("none.model");
  // Run to its end rather than as a TestServer, since the program must exit by itself with status
  // 2; the empty standard output shows that it announced no address first.
  const RunResult r = RunProgram(
      kLookix, {"serve", "--port", "0", "--handwriting-model", missing}, dir_);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "LOOKIX: the handwriting model " + missing +
                       ": No such file or directory\n");
  EXPECT_EQ(r.out, "");
  // Another model, by name: this one, where it is.
  TestServer server(dir_, {"--port", "0", "--handwriting-model", kModel});
  HttpClient client = server.Client();
  auto res = client.Send("POST", "/api/handwriting?n=1", Ten());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

}  // namespace
}  // namespace testing_util
