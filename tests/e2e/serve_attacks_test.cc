// LOOKIX serve against what an attacker sends: blank queries, a damaged
// index, smuggled requests, a dictionary swapped for another of its size,
// signals under load, Host names, and addresses that are no addresses.
// Raw requests where the HTTP library would hide the bytes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/http_client.h"
#include "tests/e2e/test_server.h"
#include "tests/e2e/test_util.h"

namespace testing_util {
namespace {

using nlohmann::json;

constexpr std::uint32_t kBias = 0xFFFF0000u;

// The status of each response in `bytes`, in order, and what follows the
// last one's head.
std::vector<int> Statuses(const std::string& bytes) {
  std::vector<int> out;
  for (std::size_t at = bytes.find("HTTP/1."); at != std::string::npos;
       at = bytes.find("HTTP/1.", at + 1))
    out.push_back(std::atoi(bytes.c_str() + at + 9));
  return out;
}

// What the server sends back to `request` on a connection of its own, until
// it closes it (or a second goes by).
std::string Exchange(int port, const std::string& request, bool* closed) {
  const int fd = ConnectTo(port);
  EXPECT_GE(fd, 0);
  EXPECT_TRUE(SendAll(fd, request));
  std::string got = ReadUntilClosed(fd, 2000, closed);
  ::close(fd);
  return got;
}

// The most address space process `pid` has taken, in KiB, or -1.
long PeakAddressSpaceKiB(pid_t pid) {
  std::FILE* f =
      std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (f == nullptr) return -1;
  long kib = -1;
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, "VmPeak: %ld kB", &kib) == 1) break;
  }
  std::fclose(f);
  return kib;
}

using ServeAttacksTest = ProgramTest;

// A query of blanks alone, of any width, is a bad request: not a fault of
// the files, which stay open, their answers kept.
TEST_F(ServeAttacksTest, BlankQueriesAreBadRequests) {
  Build(Sample());
  TestServer server(dir_, {"--port", "0"});
  HttpClient client = server.Client();
  const auto water = client.Get("/api/lookup?q=water");
  ASSERT_TRUE(water);
  for (const char* blank :
       {"+", "%20", "%09", "%0A", "%0D%0A", "%E3%80%80", "%20%E3%80%80+"}) {
    const auto res = client.Get(std::string("/api/lookup?q=") + blank);
    ASSERT_TRUE(res) << blank;
    EXPECT_EQ(res->status, 400) << blank;
    EXPECT_EQ(json::parse(res->body)["error"], "the query is empty") << blank;
  }
  const auto again = client.Get("/api/lookup?q=water");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
  EXPECT_EQ(again->body, water->body);
  EXPECT_EQ(server.Stop(), 0);
  // Nothing went wrong with the files: nothing to log.
  EXPECT_EQ(server.err(), "");
}

// KANTIX.DIC's kana section with each group's runs made one run, from the
// group's first line to the dictionary's end: a damaged index that the
// checks made when the files are opened let through, and whose runs hold
// every line of the dictionary.
std::string WholeDictionaryRuns(const std::string& kantix, std::size_t dict) {
  const auto entry = [&](std::size_t i) { return Entry32(kantix, i) - kBias; };
  std::string out = kantix.substr(0, entry(6400));
  std::string table = out.substr(0, 26000);
  for (int g = 0; g < 100; ++g) {
    const std::uint32_t begin = entry(6400 + static_cast<std::size_t>(g));
    const std::uint32_t end =
        g < 99 ? entry(6401 + static_cast<std::size_t>(g))
               : static_cast<std::uint32_t>(kantix.size() - 62);
    table.replace(4 * (6400 + static_cast<std::size_t>(g)), 4,
                  Le32(static_cast<std::uint32_t>(out.size()) + kBias));
    if (end > begin)
      out += kantix.substr(begin, 3) + Le24(static_cast<std::uint32_t>(dict));
  }
  out.replace(0, 26000, table);
  return out + kantix.substr(kantix.size() - 62);
}

// KANTIX.DIC with every Lead, listed line and run replaced by a random
// offset below the dictionary's size: its table, its notice and its last
// Lead as they were.
std::string RandomOffsets(const std::string& kantix, std::size_t dict) {
  std::string out = kantix;
  std::mt19937 random(7);
  const std::size_t notice = out.size() - 62;
  const std::size_t last_lead = Entry32(kantix, 6399) - kBias;
  for (std::size_t at = Entry32(kantix, 0) - kBias; at + 3 <= notice; at += 3) {
    if (at == last_lead) continue;
    out.replace(at, 3, Le24(static_cast<std::uint32_t>(random() % dict)));
  }
  return out;
}

// A dictionary of many lines in many kana groups, so that a run over all
// of it would take more memory than the limit leaves.
std::string ManyLines() {
  std::vector<std::string> lines;
  const std::string kana[] = {"ね", "こ", "い", "ぬ", "さ", "か", "な", "た"};
  for (int i = 0; i < 200000; ++i) {
    lines.push_back("水" + std::to_string(i) + " [" + kana[i % 8] +
                    kana[(i / 8) % 8] + "] /" + std::to_string(i) + "/");
  }
  lines.push_back("縞馬 [しまうま] /(n) zebra/");
  return Dictionary(lines);
}

// Whatever a damaged KANTIX.DIC holds, a look-up's work and memory stay
// bounded: the server answers each kana a 500 under a limit of address
// space it would pass, stays up, and answers from the English index.
TEST_F(ServeAttacksTest, ADamagedIndexIsBoundedAndTold) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit the limit";
#endif
  if (std::getenv("TEST_PROGRAM_WRAPPER") != nullptr)
    GTEST_SKIP() << "the limit would bind the wrapper too";
  const std::string dict = ManyLines();
  Build(dict);
  // The address space the server takes on the good files, asked each kana
  // by as many clients at once as below: the threads that answer them at
  // once take memory of their own.
  long peak = 0;
  {
    TestServer good(dir_, {"--port", "0"});
    std::vector<std::thread> askers;
    for (int t = 0; t < 12; ++t)
      askers.emplace_back([&good] {
        HttpClient client = good.Client();
        for (int k = 0; k < 60; ++k)
          client.Get("/api/lookup?q=" +
                     EncodeQuery(std::string("\xe3\x81") +
                                 static_cast<char>(0x82 + k)));
      });
    for (std::thread& t : askers) t.join();
    peak = PeakAddressSpaceKiB(good.pid());
    EXPECT_EQ(good.Stop(), 0);
  }
  ASSERT_GT(peak, 0);
  const std::string kantix = ReadFile(Path("KANTIX.DIC"));
  WriteFile(Path("KANTIX.DIC"), WholeDictionaryRuns(kantix, dict.size()));
  // A group's run over all of it holds its 200,000 lines' heads, 3 MB:
  // sixty groups would pass a limit of 64 MB more than the good files take.
  TestServer server(dir_, {"--port", "0", "--dict-port", "0"},
                    (peak + (64 << 10)) << 10);
  ASSERT_GT(server.port(), 0) << server.first_line();
  // The kana that begin the dictionary's readings, each a group with runs,
  // all damaged, and some that begin none.
  const std::vector<std::string> with_runs = {"ね", "こ", "い", "ぬ", "さ",
                                              "か", "な", "た", "し"};
  const std::vector<std::string> without = {"あ", "う", "お", "ま", "も"};
  std::vector<std::thread> clients;
  std::atomic<int> told{0}, found_nothing{0}, other{0};
  for (int t = 0; t < 12; ++t) {
    clients.emplace_back([&] {
      HttpClient client = server.Client();
      for (const auto* list : {&with_runs, &without}) {
        for (const std::string& kana : *list) {
          const auto res = client.Get("/api/lookup?q=" + EncodeQuery(kana));
          if (list == &with_runs && res && res->status == 500 &&
              json::parse(res->body)["error"] ==
                  "the index files are damaged: build them again with "
                  "GLOSIX and KANTIX") {
            ++told;
          } else if (list == &without && res && res->status == 200) {
            ++found_nothing;
          } else {
            ++other;
          }
        }
      }
    });
  }
  for (std::thread& c : clients) c.join();
  EXPECT_EQ(other, 0);
  EXPECT_EQ(told, 12 * 9);
  EXPECT_EQ(found_nothing, 12 * 5);
  HttpClient client = server.Client();
  const auto zebra = client.Get("/api/lookup?q=zebra");
  ASSERT_TRUE(zebra);
  EXPECT_EQ(zebra->status, 200);
  // A text read through the damaged runs is told so too, not "rebuilt".
  const auto text = client.Send("POST", "/api/text", "ねこがいる");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->status, 500) << text->body;
  EXPECT_EQ(json::parse(text->body)["error"],
            "the index files are damaged: build them again with GLOSIX and "
            "KANTIX");
  // DICT tells it in the same words, by the same answer, every time.
  const int fd = ConnectTo(server.dict_port());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(SendAll(fd, "DEFINE words ねこ\r\nDEFINE * ねこ\r\nQUIT\r\n"));
  bool closed = false;
  const std::string replies = ReadUntilClosed(fd, 5000, &closed);
  ::close(fd);
  const std::string damaged =
      "420 server temporarily unavailable: the index files are damaged: "
      "build them again with GLOSIX and KANTIX\r\n";
  EXPECT_NE(replies.find("\r\n" + damaged + damaged + "221 bye\r\n"),
            std::string::npos)
      << replies;
  EXPECT_EQ(server.Stop(), 0);
  // The fault is logged once, not once a request.
  EXPECT_EQ(std::count(server.err().begin(), server.err().end(), '\n'), 1)
      << server.err();
  EXPECT_NE(server.err().find("KANTIX.DIC: damaged: kana run 0 of group"),
            std::string::npos)
      << server.err();
  // The command line says so too, and fails.
  const RunResult r = RunProgram(kLookix, {"ねこ"}, dir_);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
}

// Random offsets in its Leads, lists and runs are found when the files are
// opened: the server does not start on them, and says why.
TEST_F(ServeAttacksTest, RandomOffsetsAreRefusedWhenOpened) {
  Build(Sample());
  const std::string dict = Sample();
  WriteFile(Path("KANTIX.DIC"),
            RandomOffsets(ReadFile(Path("KANTIX.DIC")), dict.size()));
  TestServer server(dir_, {"--port", "0"});
  EXPECT_EQ(server.port(), 0);
  EXPECT_EQ(server.Stop(), 2);
  EXPECT_NE(server.err().find("KANTIX.DIC: "), std::string::npos);
  EXPECT_NE(server.err().find("it was not built from EDICT"), std::string::npos)
      << server.err();
  // The command line finds no line through them, or says so.
  for (const char* q : {"ねこ", "日本", "水", "ア"}) {
    const RunResult r = RunProgram(kLookix, {q}, dir_);
    EXPECT_NE(r.status, 0) << q;
    if (r.status == 2) {
      EXPECT_NE(r.err.find("KANTIX.DIC"), std::string::npos) << q;
    }
  }
}

// No request is read out of another's body: a Transfer-Encoding of any
// kind gets 400 and the connection's close, and what was sent after it is
// never answered.
TEST_F(ServeAttacksTest, NoRequestIsSmuggled) {
  Build(Sample());
  TestServer server(dir_, {"--port", "0"});
  const std::string get =
      "GET /api/lookup?q=water HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  const std::string second =
      "GET /api/lookup?q=cat HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  const std::string cases[] = {
      get + "Transfer-Encoding: identity\r\n\r\n" + second,
      get + "Transfer-Encoding: chunked, gzip\r\n\r\n" + second,
      get + "Transfer-Encoding: xchunked\r\n\r\n0\r\n\r\n" + second,
      get + "Transfer-Encoding: chunked\r\n\r\n" + "3\r\nabc\r\n0\r\n\r\n" +
          second,
      get + "Content-Length: 0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" +
          second,
      get + "Transfer-Encoding:\r\n\r\n" + second,
  };
  for (const std::string& request : cases) {
    bool closed = false;
    const std::string got = Exchange(server.port(), request, &closed);
    EXPECT_EQ(Statuses(got), std::vector<int>{400}) << request << got;
    EXPECT_TRUE(closed) << request;
  }
  EXPECT_EQ(server.Stop(), 0);
}

// A dictionary renamed over by another of the same size, its lines in
// another order, is not read through the old indexes: 503 until they are
// built again, and answers from the new files then.
TEST_F(ServeAttacksTest, ADictionarySwappedForOneOfItsSize) {
  const std::string dict = Sample();
  Build(dict);
  TestServer server(dir_, {"--port", "0"});
  HttpClient client = server.Client();
  const auto before = client.Get("/api/lookup?q=water");
  ASSERT_TRUE(before);
  ASSERT_EQ(before->status, 200);
  // The same lines, the first two after the rest.
  const std::size_t second = dict.find('\n', dict.find('\n') + 1) + 1;
  const std::string moved = dict.substr(second) + dict.substr(0, second);
  ASSERT_EQ(moved.size(), dict.size());
  WriteFile(Path("EDICT.new"), moved);
  ASSERT_EQ(::rename(Path("EDICT.new").c_str(), Path("EDICT").c_str()), 0);
  const auto during = client.Get("/api/lookup?q=water");
  ASSERT_TRUE(during);
  EXPECT_EQ(during->status, 503) << during->body;
  // The command line reads no line from the middle of another either.
  for (const char* q : {"water", "cat", "ねこ", "日本"}) {
    const RunResult r = RunProgram(kLookix, {q}, dir_);
    EXPECT_EQ(r.status, 2) << q << r.out;
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << q << r.err;
  }
  ASSERT_EQ(RunProgram(kGlosix, {}, dir_).status, 0);
  ASSERT_EQ(RunProgram(kKantix, {}, dir_).status, 0);
  const auto after = client.Get("/api/lookup?q=water");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
  const json results = json::parse(after->body)["searches"][0]["results"];
  ASSERT_FALSE(results.empty());
  for (const json& r : results) {
    const std::uint32_t at = r["offset"];
    EXPECT_TRUE(at == 0 || moved[at - 1] == '\n') << at;
  }
  EXPECT_EQ(server.Stop(), 0);
}

// Requests on keep-alive connections, as many as the clients can send.
struct Load {
  std::atomic<bool> going{true};
  std::atomic<int> answered{0}, cut{0};
  std::vector<std::thread> clients;
  // `n` clients of `port`; a reply that stops short counts as cut, a
  // connection refused once the server stopped does not.
  Load(int port, int n) {
    for (int i = 0; i < n; ++i) {
      clients.emplace_back([this, port] {
        const std::string request =
            "GET /api/lookup?q=water HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        while (going) {
          const int fd = ConnectTo(port);
          if (fd < 0) return;  // the server is gone
          for (int k = 0; k < 20 && going; ++k) {
            if (!SendAll(fd, request)) break;
            std::string got;
            char buf[65536];
            std::size_t want = std::string::npos;
            while (want == std::string::npos || got.size() < want) {
              const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
              if (n <= 0) break;
              got.append(buf, static_cast<std::size_t>(n));
              const std::size_t head = got.find("\r\n\r\n");
              const std::size_t length = got.find("Content-Length: ");
              if (want == std::string::npos && head != std::string::npos &&
                  length != std::string::npos)
                want = head + 4 + std::stoul(got.substr(length + 16));
            }
            if (got.empty()) break;  // closed between requests
            if (want != std::string::npos && got.size() >= want &&
                got.starts_with("HTTP/1.1 200")) {
              ++answered;
            } else {
              ++cut;
            }
            if (got.find("Connection: close") != std::string::npos) break;
          }
          ::close(fd);
        }
      });
    }
  }
  void Stop() {
    going = false;
    for (std::thread& c : clients) c.join();
  }
};

// SIGHUP changes nothing under load; SIGTERM lets every request under way
// be answered whole, and the server exits 0 within its second of grace.
TEST_F(ServeAttacksTest, SignalsUnderLoad) {
  Build(Sample());
  TestServer server(dir_, {"--port", "0"});
  Load load(server.port(), 8);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(::kill(server.pid(), SIGHUP), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const int before = load.answered;
  EXPECT_GT(before, 0);
  EXPECT_EQ(load.cut, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_GT(load.answered, before);  // still up after the SIGHUP
  // A request begun before the SIGTERM and whole only after it.
  const int begun = ConnectTo(server.port());
  ASSERT_TRUE(SendAll(begun, "GET /api/lookup?q=water HTTP/1.1\r\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(server.pid(), SIGTERM), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(SendAll(begun, "Host: 127.0.0.1\r\n\r\n"));
  bool closed = false;
  const std::string last = ReadUntilClosed(begun, 3000, &closed);
  ::close(begun);
  EXPECT_TRUE(last.starts_with("HTTP/1.1 200 OK\r\n")) << last;
  EXPECT_NE(last.find("Connection: close\r\n"), std::string::npos);
  EXPECT_TRUE(closed);
  EXPECT_EQ(server.Stop(), 0);
  const auto took = std::chrono::steady_clock::now() - start;
  load.Stop();
  EXPECT_EQ(load.cut, 0);
  // Within the grace, with room for a loaded machine: not a timing test.
  EXPECT_LT(took, std::chrono::seconds(5));
}

// Requests sent before a SIGTERM are answered, each whole, after a SIGHUP
// (a log rotation) as without one: a connection whose next request is
// waiting to be read is not taken for an idle one.
TEST_F(ServeAttacksTest, SigtermAfterSighupLetsRequestsFinish) {
  Build(Sample());
  for (const bool hangup : {true, false}) {
    TestServer server(dir_, {"--port", "0", "--access-log", "access.log"});
    const std::string request =
        "GET /api/lookup?q=water HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::vector<int> fds;
    for (int i = 0; i < 20; ++i) {
      fds.push_back(ConnectTo(server.port()));
      ASSERT_TRUE(SendAll(fds.back(), request));
      char head[12];
      ASSERT_EQ(::recv(fds.back(), head, sizeof head, MSG_WAITALL),
                static_cast<ssize_t>(sizeof head));
    }
    if (hangup) {
      ASSERT_EQ(::kill(server.pid(), SIGHUP), 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Each reads its first reply whole first, then asks again; the stop
    // comes while the second requests wait to be read.
    for (const int fd : fds) {
      bool closed = false;
      ReadUntilClosed(fd, 100, &closed);
      ASSERT_FALSE(closed);
    }
    for (const int fd : fds) ASSERT_TRUE(SendAll(fd, request));
    ASSERT_EQ(::kill(server.pid(), SIGTERM), 0);
    int whole = 0;
    for (const int fd : fds) {
      bool closed = false;
      const std::string got = ReadUntilClosed(fd, 5000, &closed);
      // A reply whole: its header and as much body as it says.
      const std::size_t head = got.find("\r\n\r\n");
      const std::size_t length = got.find("Content-Length: ");
      whole += got.starts_with("HTTP/1.1 200 OK\r\n") &&
               head != std::string::npos && length != std::string::npos &&
               got.size() == head + 4 + std::stoul(got.substr(length + 16));
      ::close(fd);
    }
    EXPECT_EQ(whole, 20) << (hangup ? "after a SIGHUP" : "without one");
    EXPECT_EQ(server.Stop(), 0);
  }
}

TEST_F(ServeAttacksTest, HostNames) {
  Build(Sample());
  struct Case {
    std::string head;  // the request line and headers but the last CRLF
    int status;
  };
  const std::string line = "GET /api/lookup?q=water HTTP/1.1\r\n";
  const Case loopback[] = {
      {line, 400},
      {line + "Host: 127.0.0.1\r\nHost: 127.0.0.1\r\n", 400},
      {line + "Host: a b\r\n", 400},
      {line + "Host: \r\n", 400},
      {line + "Host: [::1\r\n", 400},
      {line + "Host: localhost:x\r\n", 400},
      {line + "Host: evil.example\r\n", 421},
      {line + "Host: 127.0.0.1.evil.example\r\n", 421},
      {line + "Host: evil.example:80\r\n", 421},
      {line + "Host: localhost\r\n", 200},
      {line + "Host: LocalHost:8080\r\n", 200},
      {line + "Host: 127.0.0.1\r\n", 200},
      {line + "Host: 127.1.2.3:1\r\n", 200},
      {line + "Host: [::1]:8080\r\n", 200},
      {line + "Host: app.localhost\r\n", 200},
      {"GET /api/lookup?q=water HTTP/1.0\r\n", 200},
  };
  TestServer server(dir_, {"--port", "0"});
  for (const Case& c : loopback) {
    bool closed = false;
    const std::string got =
        Exchange(server.port(), c.head + "Connection: close\r\n\r\n", &closed);
    ASSERT_FALSE(Statuses(got).empty()) << c.head;
    EXPECT_EQ(Statuses(got).front(), c.status) << c.head << got;
    if (c.status == 421) {
      EXPECT_NE(got.find("--allow-host"), std::string::npos) << got;
    }
  }
  EXPECT_EQ(server.Stop(), 0);
  // Named hosts are answered too.
  TestServer allowing(dir_, {"--port", "0", "--allow-host", "dict.home"});
  for (const auto& [host, status] :
       {std::pair{"dict.home", 200}, std::pair{"Dict.Home:8080", 200},
        std::pair{"evil.example", 421}}) {
    bool closed = false;
    const std::string got = Exchange(
        allowing.port(),
        line + "Host: " + host + "\r\nConnection: close\r\n\r\n", &closed);
    ASSERT_FALSE(Statuses(got).empty()) << host;
    EXPECT_EQ(Statuses(got).front(), status) << host;
  }
  EXPECT_EQ(allowing.Stop(), 0);
}

// Every answer forbids being framed by another site's page.
TEST_F(ServeAttacksTest, NoAnswerIsFramed) {
  Build(Sample());
  TestServer server(dir_, {"--port", "0"});
  HttpClient client = server.Client();
  for (const char* path : {"/", "/api/lookup?q=water", "/nothing"}) {
    const auto res = client.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_NE(
        res->Header("Content-Security-Policy").find("frame-ancestors 'none'"),
        std::string::npos)
        << path;
    EXPECT_EQ(res->Header("X-Frame-Options"), "DENY") << path;
  }
  EXPECT_EQ(server.Stop(), 0);
}

// An address is decoded or refused, never taken as it stands; a flag is 1
// or 0 (or true or false), never silently off.
TEST_F(ServeAttacksTest, AddressesAndFlagsAreStrict) {
  Build(Sample());
  TestServer server(dir_, {"--port", "0"});
  HttpClient client = server.Client();
  struct Case {
    const char* target;
    int status;
  };
  const Case cases[] = {
      {"/api/lookup?q=%zz", 400},
      {"/api/lookup?q=%", 400},
      {"/api/lookup?q=water%4", 400},
      {"/api/lookup?q=water&x=%G0", 400},
      {"/%zz", 400},
      {"/api/lookup?q=%77ater", 200},
      {"/api/lookup?q=%E6%9C%AC&contains=yes", 400},
      {"/api/lookup?q=%E6%9C%AC&contains=2", 400},
      {"/api/lookup?q=%E6%9C%AC&contains=", 400},
      {"/api/lookup?q=%E6%9C%AC&contains=on", 400},
      {"/api/lookup?q=%E6%9C%AC&contains=true", 200},
      {"/api/lookup?q=%E6%9C%AC&contains=false", 200},
      {"/api/lookup?q=%E6%9C%AC&contains=0", 200},
      {"/api/lookup?q=%E6%9C%AC&contains=1", 200},
  };
  for (const Case& c : cases) {
    const auto res = client.Get(c.target);
    ASSERT_TRUE(res) << c.target;
    EXPECT_EQ(res->status, c.status) << c.target << res->body;
  }
  const auto on = client.Get("/api/lookup?q=%E6%9C%AC&contains=true");
  const auto one = client.Get("/api/lookup?q=%E6%9C%AC&contains=1");
  const auto off = client.Get("/api/lookup?q=%E6%9C%AC&contains=false");
  ASSERT_TRUE(on && one && off);
  EXPECT_EQ(on->body, one->body);
  EXPECT_NE(on->body, off->body);
  EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
}  // namespace testing_util
