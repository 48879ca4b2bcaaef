// LOOKIX serve under attack: clients that send too much, too slowly or
// nothing at all, and more connections than it takes. Each limit gives a
// clear answer or a close, and fresh requests are answered meanwhile. No
// figure is timed here: the benchmark measures them.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/http_client.h"
#include "tests/e2e/test_server.h"
#include "tests/e2e/test_util.h"

namespace testing_util {
namespace {

const std::string kRequest =
    "GET /api/lookup?q=water HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// Open connections, closed when it goes.
struct Sockets {
  std::vector<int> fds;
  Sockets() = default;
  Sockets& operator=(Sockets&& other) {
    std::swap(fds, other.fds);
    return *this;
  }
  ~Sockets() {
    for (int fd : fds) ::close(fd);
  }
  // `n` more connections to `port`; false when one could not be made.
  bool Open(int port, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      const int fd = ConnectTo(port);
      if (fd < 0) return false;
      fds.push_back(fd);
    }
    return true;
  }
};

// Whether the server has closed `fd` (it sends nothing to a connection
// that has not sent a whole request).
bool ClosedByPeer(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP)) != 0;
}

class ServeLimitsTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Build(Sample());
  }
  // The answer to a look-up on a connection of its own.
  static void ExpectAnswered(int port, const std::string& want,
                             const std::string& what) {
    HttpClient client(port);
    const auto res = client.Get("/api/lookup?q=water");
    ASSERT_TRUE(res) << what;
    EXPECT_EQ(res->status, 200) << what;
    EXPECT_EQ(res->body, want) << what;
  }
};

TEST_F(ServeLimitsTest, EachLimitAnAnswerOrAClose) {
  TestServer server(
      dir_, {"--port", "0", "--request-timeout", "1", "--idle-timeout", "1"});
  ASSERT_GT(server.port(), 0) << server.first_line();
  const std::string want = server.Client().Get("/api/lookup?q=water")->body;
  bool closed = false;

  // A request line and headers over 8 KiB: 431, then the close.
  int fd = ConnectTo(server.port());
  ASSERT_GE(fd, 0);
  SendAll(fd,
          "GET / HTTP/1.1\r\nX-Big: " + std::string(9000, 'a') + "\r\n\r\n");
  std::string got = ReadUntilClosed(fd, 10000, &closed);
  ::close(fd);
  EXPECT_EQ(got.rfind("HTTP/1.1 431 ", 0), 0u) << got.substr(0, 200);
  EXPECT_NE(got.find("larger than 8 KiB"), std::string::npos);
  EXPECT_TRUE(closed);

  // A request that never ends, and one that never begins: closed.
  for (const std::string& sent :
       {std::string("GET / HTTP/1.1\r\nHo"), std::string()}) {
    fd = ConnectTo(server.port());
    ASSERT_GE(fd, 0);
    SendAll(fd, sent);
    got = ReadUntilClosed(fd, 10000, &closed);
    ::close(fd);
    EXPECT_TRUE(closed) << "sent: " << sent;
    EXPECT_EQ(got, "") << "sent: " << sent;
  }

  // A connection idle after its answer: closed.
  fd = ConnectTo(server.port());
  ASSERT_GE(fd, 0);
  SendAll(fd, kRequest);
  got = ReadUntilClosed(fd, 10000, &closed);
  ::close(fd);
  EXPECT_EQ(got.rfind("HTTP/1.1 200 OK", 0), 0u) << got.substr(0, 200);
  EXPECT_TRUE(closed);

  // A body is never read: a request with one is refused, and so is any
  // method but GET and HEAD.
  for (const char* method : {"GET", "POST"}) {
    fd = ConnectTo(server.port());
    ASSERT_GE(fd, 0);
    SendAll(fd, std::string(method) +
                    " /api/lookup?q=water HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                    "Content-Length: 5\r\n\r\nhello");
    got = ReadUntilClosed(fd, 10000, &closed);
    ::close(fd);
    EXPECT_EQ(got.rfind(std::string(method) == "GET" ? "HTTP/1.1 400 "
                                                     : "HTTP/1.1 405 ",
                        0),
              0u)
        << got.substr(0, 200);
    EXPECT_TRUE(closed) << method;
  }

  EXPECT_EQ(server.Stop(), 0) << server.err();
}

TEST_F(ServeLimitsTest, TheConnectionLimit) {
  // Timeouts long enough for the requests held to stay while the test
  // looks, short enough for them to go in the end.
  TestServer server(dir_, {"--port", "0", "--request-timeout", "4",
                           "--max-connections", "20"});
  ASSERT_GT(server.port(), 0) << server.first_line();
  const std::string want = server.Client().Get("/api/lookup?q=water")->body;
  bool closed = false;
  std::string got;
  int fd = -1;
  // At the connection limit, the connection idle longest makes room for a
  // fresh one.
  {
    Sockets idle;
    ASSERT_TRUE(idle.Open(server.port(), 20));
    ExpectAnswered(server.port(), want, "past the limit, idle ones open");
    got = ReadUntilClosed(idle.fds.front(), 10000, &closed);
    EXPECT_TRUE(closed) << "the oldest idle connection";
  }
  // The connections closed before gone from the server (but the one that
  // asks, which goes a moment later): a block opened at the limit while the
  // server still holds some would see one of its own closed to make room.
  const auto settle = [&server] {
    for (int i = 0; i < 500; ++i) {
      const auto res = server.Client().Get("/metrics");
      if (res &&
          res->body.find("\nlookix_connections_open 1\n") != std::string::npos)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  };
  settle();
  // With none idle, the new connection is refused, and the server answers
  // again once the requests in the way time out.
  {
    Sockets busy;
    // The connections of the block before may not all be gone yet when
    // these come, and make room for them as they go: the block again until
    // the server holds all 20 of these.
    // On a loaded machine that may take many rounds.
    for (int attempt = 0; attempt < 20; ++attempt) {
      busy = Sockets();
      if (attempt > 0) settle();
      ASSERT_TRUE(busy.Open(server.port(), 20));
      for (int s : busy.fds) SendAll(s, "GET / HTTP/1.1\r\n");
      // Until the server has read their first bytes, they count as idle.
      std::this_thread::sleep_for(std::chrono::seconds(1));
      if (std::none_of(busy.fds.begin(), busy.fds.end(), ClosedByPeer)) break;
    }
    ASSERT_TRUE(std::none_of(busy.fds.begin(), busy.fds.end(), ClosedByPeer));
    fd = ConnectTo(server.port());
    ASSERT_GE(fd, 0);
    SendAll(fd, kRequest);
    got = ReadUntilClosed(fd, 10000, &closed);
    ::close(fd);
    EXPECT_EQ(got, "");
    EXPECT_TRUE(closed) << "a connection past the limit";
    for (int s : busy.fds) ReadUntilClosed(s, 10000, &closed);
    ExpectAnswered(server.port(), want, "once the slow requests are gone");
  }
  EXPECT_EQ(server.Stop(), 0) << server.err();
}

// The attack of many idle, slow and oversized connections at once, while a
// client asks on fresh connections: every answer comes and is right, the
// server stays small, and a SIGTERM ends it with all of them open.
TEST_F(ServeLimitsTest, ManyIdleSlowAndOversizedConnections) {
  // The test holds more connections than a process may open by default.
  rlimit files;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
  files.rlim_cur = files.rlim_max;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
  const std::size_t idle_count =
      files.rlim_cur > 12000 ? 10000 : files.rlim_cur / 2;
  TestServer server(dir_, {"--port", "0"});
  ASSERT_GT(server.port(), 0) << server.first_line();
  const std::string want = server.Client().Get("/api/lookup?q=water")->body;

  auto idle = std::make_unique<Sockets>();
  auto slow = std::make_unique<Sockets>();
  auto oversized = std::make_unique<Sockets>();
  ASSERT_TRUE(idle->Open(server.port(), idle_count));
  ASSERT_TRUE(slow->Open(server.port(), 500));
  ASSERT_TRUE(oversized->Open(server.port(), 50));
  std::atomic<bool> attacking{true};
  // A byte a second on each slow connection; a megabyte of header on each
  // oversized one, as fast as the server takes it.
  std::thread slow_sender([&] {
    for (std::size_t at = 0; attacking && at < kRequest.size(); ++at) {
      for (int fd : slow->fds)
        ::send(fd, &kRequest[at], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      for (int i = 0; i < 10 && attacking; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  const std::string header =
      "GET / HTTP/1.1\r\nX-Big: " + std::string(1 << 20, 'a');
  for (int fd : oversized->fds)
    ::send(fd, header.data(), header.size(), MSG_NOSIGNAL | MSG_DONTWAIT);

  for (int i = 0; i < 30; ++i)
    ExpectAnswered(server.port(), want, "request " + std::to_string(i));
  const long kib = ResidentKiB(server.pid());
  EXPECT_GT(kib, 0);
  // ThreadSanitizer's shadow memory is resident too, several times the
  // server's own: the bound is the server's.
#if !defined(__SANITIZE_THREAD__)
  EXPECT_LE(kib, 256 * 1024);
#endif
  attacking = false;
  slow_sender.join();
  // Once they go, it answers as before; and it stops on SIGTERM with
  // thousands open.
  idle.reset();
  slow.reset();
  oversized.reset();
  ExpectAnswered(server.port(), want, "once the attack is over");
  idle = std::make_unique<Sockets>();
  ASSERT_TRUE(idle->Open(server.port(), idle_count));
  EXPECT_EQ(server.Stop(), 0) << server.err();
}

}  // namespace
}  // namespace testing_util
