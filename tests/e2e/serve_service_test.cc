// LOOKIX serve as a service: started on sockets systemd passes, its health
// and metrics, the caching a proxy can trust, and its access log.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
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

class ServeServiceTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Build(Sample());
  }
  // The whole reply to `request`, sent on a connection of its own.
  static std::string Raw(int port, const std::string& request) {
    return Exchange(ConnectTo(port), request);
  }
  // The same on the connection `fd`, which it closes.
  static std::string Exchange(int fd, const std::string& request) {
    EXPECT_TRUE(SendAll(fd, request));
    bool closed = false;
    std::string reply = ReadUntilClosed(fd, 5000, &closed);
    ::close(fd);
    return reply;
  }
  static std::string Get(int port, const std::string& target,
                         const std::string& headers = "") {
    return Raw(port, "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n" +
                         headers + "Connection: close\r\n\r\n");
  }
  static std::string HeaderOf(const std::string& reply,
                              const std::string& name) {
    std::string value;
    testing_util::FindPattern(reply, "\r\n" + name + ": ([^\r]*)\r\n", &value,
                              /*ignore_case=*/true);
    return value;
  }
};

TEST_F(ServeServiceTest, OnTheSocketsSystemdPasses) {
  if (::access("/usr/bin/systemd-socket-activate", X_OK) != 0)
    GTEST_SKIP() << "no systemd-socket-activate: apt-get install systemd";
  const int http = FreePort(), dict = FreePort();
  // It runs the server at the first connection, which the server then
  // answers: a restart refuses none.
  std::string first;
  std::thread knock([&] {
    int fd = -1;
    for (int i = 0; i < 500 && (fd = ConnectTo(http)) < 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    first = Exchange(fd,
                     "GET /healthz HTTP/1.1\r\nHost: localhost\r\n"
                     "Connection: close\r\n\r\n");
  });
  TestServer server(
      dir_,
      {"systemd-socket-activate", "-l", "127.0.0.1:" + std::to_string(http),
       "-l", "127.0.0.1:" + std::to_string(dict), "--fdname=http:dict"},
      std::vector<std::string>{});
  EXPECT_EQ(server.first_line(), "LOOKIX: serving EDICT at http://127.0.0.1:" +
                                     std::to_string(http) + "/");
  EXPECT_EQ(server.dict_line(), "LOOKIX: serving DICT at dict://127.0.0.1:" +
                                    std::to_string(dict) + "/");
  knock.join();
  EXPECT_TRUE(first.starts_with("HTTP/1.1 200 ")) << first;
  EXPECT_TRUE(Get(http, "/healthz").starts_with("HTTP/1.1 200 "));
  const int fd = ConnectTo(dict);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(SendAll(fd, "QUIT\r\n"));
  bool closed = false;
  const std::string said = ReadUntilClosed(fd, 5000, &closed);
  ::close(fd);
  EXPECT_TRUE(said.starts_with("220 ")) << said;
  EXPECT_TRUE(said.ends_with("221 bye\r\n")) << said;
  EXPECT_EQ(server.Stop(), 0);
}

// Health while the files are whole, missing, and back; the counters of
// /metrics equal to the requests sent, read by a Prometheus parser.
TEST_F(ServeServiceTest, HealthAndMetrics) {
  TestServer server(dir_, {"--port", "0", "--dict-port", "0"});
  HttpClient client = server.Client();
  auto res = client.Get("/healthz");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(json::parse(res->body)["status"], "ok");
  for (const char* f : {"EDICT", "GLOSIX.DIC", "KANTIX.DIC"})
    std::filesystem::rename(Path(f), Path(std::string(f) + ".away"));
  res = client.Get("/healthz");
  EXPECT_EQ(res->status, 503);
  EXPECT_NE(json::parse(res->body)["error"].get<std::string>().find("missing"),
            std::string::npos);
  for (const char* f : {"EDICT", "GLOSIX.DIC", "KANTIX.DIC"})
    std::filesystem::rename(Path(std::string(f) + ".away"), Path(f));
  EXPECT_EQ(client.Get("/healthz")->status, 200);

  for (int i = 0; i < 7; ++i) client.Get("/api/lookup?q=water");
  // Counted by the route that answers it, not by its letters.
  client.Get("/api/%6Cookup?q=water");
  client.Get("/api/lookup?q=");
  client.Get("/nothing");
  // Statuses of their own, not "other": a text without its length, and
  // one too long.
  for (const char* head : {"", "Content-Length: 9999\r\n"}) {
    const int text = ConnectTo(server.port());
    ASSERT_TRUE(SendAll(text, std::string("POST /api/text HTTP/1.1\r\n"
                                          "Host: 127.0.0.1\r\n") +
                                  head + "\r\n"));
    bool shut = false;
    ReadUntilClosed(text, 5000, &shut);
    ::close(text);
  }
  const int fd = ConnectTo(server.dict_port());
  ASSERT_TRUE(
      SendAll(fd, "DEFINE words water\r\nDEFINE nowhere x\r\nQUIT\r\n"));
  bool closed = false;
  ReadUntilClosed(fd, 5000, &closed);
  ::close(fd);
  res = client.Get("/metrics");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->Header("Content-Type"),
            "text/plain; version=0.0.4; charset=utf-8");
  WriteFile(Path("metrics.txt"), res->body);
  // Debian's python3, which has Debian's parser.
  if (std::system("/usr/bin/python3 -c 'import prometheus_client' "
                  "2>/dev/null") != 0)
    GTEST_SKIP() << "no prometheus_client: apt-get install "
                    "python3-prometheus-client";
  // The parser gives each sample as name, labels, value: the ones asked.
  const char* script =
      "import sys\n"
      "from prometheus_client.parser import text_string_to_metric_families\n"
      "for f in text_string_to_metric_families(open('metrics.txt').read()):\n"
      "  for s in f.samples:\n"
      "    l = ','.join(k + '=' + v for k, v in sorted(s.labels.items()))\n"
      "    print(s.name + '{' + l + '} ' + str(int(s.value)))\n";
  auto parsed = RunProgram("/usr/bin/python3", {"-c", script}, dir_);
  ASSERT_EQ(parsed.status, 0) << parsed.err;
  for (const char* want : {
           "lookix_http_requests_total{route=lookup,status=200} 8",
           "lookix_http_requests_total{route=lookup,status=400} 1",
           "lookix_http_requests_total{route=other,status=404} 1",
           "lookix_http_requests_total{route=text,status=411} 1",
           "lookix_http_requests_total{route=text,status=413} 1",
           "lookix_http_requests_total{route=healthz,status=200} 2",
           "lookix_http_requests_total{route=healthz,status=503} 1",
           "lookix_answers_total{source=cache} 7",
           "lookix_answers_total{source=fresh} 2",
           "lookix_index_reloads_total{} 1",
           "lookix_dict_commands_total{command=define,status=150} 1",
           "lookix_dict_commands_total{command=define,status=550} 1",
           "lookix_dict_commands_total{command=quit,status=221} 1",
           "lookix_http_request_duration_seconds_count{} 15",
       })
    EXPECT_NE(parsed.out.find(want), std::string::npos) << want << "\n"
                                                        << parsed.out;
  EXPECT_EQ(server.Stop(), 0);
}

// An answer names the files it came from: a cache that asks again with its
// tag hears 304 while they stay, and gets the new answer once they are
// rebuilt. The page's own files are asked for by versioned names.
TEST_F(ServeServiceTest, CachingAProxyCanTrust) {
  TestServer server(dir_, {"--port", "0"});
  const int port = server.port();
  std::string reply = Get(port, "/api/lookup?q=water");
  ASSERT_TRUE(reply.starts_with("HTTP/1.1 200 ")) << reply;
  const std::string tag = HeaderOf(reply, "ETag");
  ASSERT_TRUE(testing_util::WholeMatch(tag, "\"[0-9a-f]{16}\""));
  EXPECT_EQ(HeaderOf(reply, "Cache-Control"), "public, max-age=10");
  reply = Get(port, "/api/lookup?q=water", "If-None-Match: " + tag + "\r\n");
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 304 ")) << reply;
  EXPECT_TRUE(reply.ends_with("\r\n\r\n")) << reply;  // no body
  EXPECT_EQ(HeaderOf(reply, "ETag"), tag);
  reply = Get(port, "/api/lookup?q=water",
              "If-None-Match: \"other\", W/" + tag + "\r\n");
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 304 ")) << reply;
  // Rebuilt: the same tag gets the new answer, under a new tag.
  const std::string dict = Sample();
  Build(dict.substr(0, dict.find('\n') + 1) +
        "\xb3\xa4 [\xa4\xa6\xa4\xdf] /(n) sea water/\n" +
        dict.substr(dict.find('\n') + 1));
  reply = Get(port, "/api/lookup?q=water", "If-None-Match: " + tag + "\r\n");
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 ")) << reply;
  EXPECT_NE(HeaderOf(reply, "ETag"), tag);
  EXPECT_NE(reply.find("sea water"), std::string::npos);
  // Errors carry no tag, and are kept by no one.
  reply = Get(port, "/api/lookup?q=");
  EXPECT_EQ(HeaderOf(reply, "ETag"), "");
  EXPECT_EQ(HeaderOf(reply, "Cache-Control"), "no-store");

  reply = Get(port, "/");
  std::string version;
  ASSERT_TRUE(testing_util::FindPattern(
      reply, "src=\"/page\\.js\\?v=([0-9a-f]+)\"", &version));
  EXPECT_EQ(HeaderOf(reply, "Cache-Control"), "no-cache");
  reply = Get(port, "/page.js?v=" + version);
  EXPECT_EQ(HeaderOf(reply, "Cache-Control"),
            "public, max-age=31536000, immutable");
  EXPECT_EQ(HeaderOf(Get(port, "/page.js"), "Cache-Control"), "no-cache");
  EXPECT_EQ(server.Stop(), 0);
}

// One line a request, in the combined format; SIGHUP opens the file again
// once it was moved away.
// The access log's text once it holds `lines` lines: a line is written
// once its reply is sent, which may be a moment after the client has it.
std::string LogOf(const std::string& path, int lines) {
  std::string text;
  for (int i = 0; i < 500; ++i) {
    text = std::filesystem::exists(path) ? ReadFile(path) : "";
    if (std::count(text.begin(), text.end(), '\n') >= lines) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return text;
}

TEST_F(ServeServiceTest, TheAccessLog) {
  TestServer server(dir_, {"--port", "0", "--access-log", "access.log"});
  HttpClient client = server.Client();
  client.Get("/api/lookup?q=water");
  LogOf(Path("access.log"), 1);
  const std::string combined =
      "127\\.0\\.0\\.1 - - "
      "\\[[0-9]{2}/[A-Z][a-z]{2}/[0-9]{4}:[0-9]{2}:[0-9]{2}:"
      "[0-9]{2} \\+0000\\] \"GET /api/lookup\\?q=water HTTP/1\\.1\" 200 [0-9]+ "
      "\"-\" \"-\"\n";
  EXPECT_TRUE(testing_util::WholeMatch(ReadFile(Path("access.log")), combined))
      << ReadFile(Path("access.log"));
  std::filesystem::rename(Path("access.log"), Path("access.log.1"));
  ::kill(server.pid(), SIGHUP);
  // Told to open it again, the server opens it before the next request.
  for (int i = 0; i < 100 && !std::filesystem::exists(Path("access.log")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  client.Get("/api/lookup?q=water");
  EXPECT_TRUE(testing_util::WholeMatch(LogOf(Path("access.log"), 1), combined));
  EXPECT_EQ(server.Stop(), 0);
}

// The font, the largest reply: in one range of bytes (206), none outside
// it (416), the whole for several; whole to a client that reads slowly but
// steadily, cut for one that reads nothing; and the access log says what
// was sent, after it was.
TEST_F(ServeServiceTest, TheFontInRangesAndToSlowReaders) {
  std::string font(8 << 20, '\0');
  for (std::size_t i = 0; i < font.size(); ++i)
    font[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  WriteFile(Path("font.ttf"), font);
  TestServer server(dir_, {"--port", "0", "--stroke-font", Path("font.ttf"),
                           "--request-timeout", "1", "--idle-timeout", "1",
                           "--access-log", "access.log"});
  const std::string size = std::to_string(font.size());
  const std::string end = std::to_string(font.size() - 1);
  const struct Case {
    const char* range;
    const char* status;
    std::string content_range;
    std::size_t first, length;
  } cases[] = {
      {"bytes=0-9", "206", "bytes 0-9/" + size, 0, 10},
      {"bytes=1000-", "206", "bytes 1000-" + end + "/" + size, 1000,
       font.size() - 1000},
      {"bytes=-5", "206",
       "bytes " + std::to_string(font.size() - 5) + "-" + end + "/" + size,
       font.size() - 5, 5},
      {"bytes=5-99999999", "206", "bytes 5-" + end + "/" + size, 5,
       font.size() - 5},
      {"bytes=8388608-", "416", "bytes */" + size, 0, 0},
      {"bytes=0-1,5-6", "200", "", 0, font.size()},
      {"pages=1-2", "200", "", 0, font.size()},
      {"bytes=9-5", "200", "", 0, font.size()},
  };
  for (const Case& c : cases) {
    const std::string reply = Get(server.port(), "/font/stroke-order.ttf",
                                  std::string("Range: ") + c.range + "\r\n");
    const std::size_t head = reply.find("\r\n\r\n");
    ASSERT_NE(head, std::string::npos) << c.range;
    // The header alone is searched: the body is large.
    const std::string header = reply.substr(0, head + 4);
    EXPECT_TRUE(header.starts_with(std::string("HTTP/1.1 ") + c.status))
        << c.range << ": " << header;
    EXPECT_EQ(HeaderOf(header, "Content-Range"), c.content_range) << c.range;
    if (std::string(c.status) == "416") continue;
    EXPECT_EQ(HeaderOf(header, "Accept-Ranges"), "bytes") << c.range;
    EXPECT_TRUE(reply.substr(head + 4) == font.substr(c.first, c.length))
        << c.range;
  }
  const std::string request =
      "GET /font/stroke-order.ttf HTTP/1.1\r\nHost: localhost\r\n"
      "Connection: close\r\n\r\n";
  // One that reads 2 MiB a second, for some 4 s, past the request and idle
  // timeouts and more than the socket holds: whole, on a connection that
  // closes after it and on one that stays open.
  for (const bool stays : {false, true}) {
    int fd = ConnectTo(server.port());
    ASSERT_TRUE(SendAll(fd, stays ? "GET /font/stroke-order.ttf HTTP/1.1\r\n"
                                    "Host: localhost\r\n\r\n"
                                  : request));
    std::string got;
    std::vector<char> chunk(64 << 10);
    const auto began = std::chrono::steady_clock::now();
    std::size_t head = std::string::npos;
    while (head == std::string::npos || got.size() < head + 4 + font.size()) {
      const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), 0);
      if (n <= 0) break;
      got.append(chunk.data(), static_cast<std::size_t>(n));
      head = got.find("\r\n\r\n");
      // Paced by the bytes so far: 2 MiB a second.
      std::this_thread::sleep_until(
          began + std::chrono::microseconds(got.size() * 1000000 / (2 << 20)));
    }
    ::close(fd);
    ASSERT_NE(head, std::string::npos);
    EXPECT_EQ(got.size() - head - 4, font.size()) << stays;
  }
  int fd = -1;
  // One that reads nothing: cut once a timeout passes, and logged with the
  // bytes that left.
  fd = ConnectTo(server.port());
  ASSERT_TRUE(SendAll(fd, request));
  std::this_thread::sleep_for(std::chrono::seconds(3));
  bool closed = false;
  const std::string some = ReadUntilClosed(fd, 5000, &closed);
  ::close(fd);
  EXPECT_LT(some.size(), font.size());
  const std::string log = LogOf(Path("access.log"), std::size(cases) + 3);
  std::string last = log.substr(0, log.size() - 1);
  last = last.substr(last.rfind('\n') + 1);
  std::string bytes;
  ASSERT_TRUE(testing_util::FindPattern(last, "\" 200 ([0-9]+) ", &bytes))
      << last;
  EXPECT_LT(std::stoul(bytes), font.size()) << last;
  EXPECT_NE(log.find("\" 200 " + size + " "), std::string::npos) << log;
  EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
}  // namespace testing_util
