/*
 * Starts a server as a child process, learns its ports from the lines it prints, and later ends it
 * and gathers its exit status and standard error. Both constructors end in Start, which blocks
 * until the first line arrives, so the port is known once the object exists and stays 0 if no line
 * with a colon came. Stop reads the error pipe that Start left open. The free functions need no
 * server object: they work on plain loopback sockets and on /proc.
 */
#include "tests/e2e/test_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "tests/e2e/test_util.h"

namespace testing_util {

TestServer::TestServer(const std::string& dir,
                       const std::vector<std::string>& args,
                       long address_space) {
  Start(dir, {LOOKIX_BIN, "serve"}, args, address_space);
}

TestServer::TestServer(const std::string& dir,
                       const std::vector<std::string>& before,
                       const std::vector<std::string>& args) {
  // The program in `before` is the one executed; it gets LOOKIX_BIN, "serve" and then `args` as
  // its last arguments.
  std::vector<std::string> words = before;
  words.push_back(LOOKIX_BIN);
  words.push_back("serve");
  Start(dir, words, args, -1);
}

void TestServer::Start(const std::string& dir,
                       const std::vector<std::string>& program,
                       const std::vector<std::string>& args,
                       long address_space) {
  int out[2], err[2];
  EXPECT_EQ(::pipe(out), 0);
  EXPECT_EQ(::pipe(err), 0);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // The copies on 1 and 2 are enough. A spare write end left open would keep the reader from
    // seeing the end when the server closes its output.
    for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    // Set in the child, the limit spares the test process and still holds after exec.
    if (address_space > 0) {
      const rlimit limit{static_cast<rlim_t>(address_space),
                         static_cast<rlim_t>(address_space)};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    std::vector<std::string> words = program;
    words.insert(words.end(), args.begin(), args.end());
    ExecProgram(std::move(words));
  }
  ::close(out[1]);
  ::close(err[1]);
  err_ = err[0];
  // The first line says where it listens; a failure closes the pipe.
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') first_line_ += c;
  // Serving DICT too, it says where on a line of its own.
  const bool dict =
      std::find(args.begin(), args.end(), "--dict-port") != args.end() ||
      std::any_of(program.begin(), program.end(), [](const std::string& w) {
        return w.find("dict") != std::string::npos && w.starts_with("--fdname");
      });
  // The second line is read only when one is expected; otherwise this read would wait on a running
  // server that has no more to say.
  if (dict) {
    while (::read(out[0], &c, 1) == 1 && c != '\n') dict_line_ += c;
    const std::size_t at = dict_line_.rfind(':');
    if (at != std::string::npos)
      dict_port_ = std::atoi(dict_line_.c_str() + at + 1);
  }
  ::close(out[0]);
  // The port follows the last colon, so earlier colons do no harm: a line ending in ":8080" gives
  // 8080.
  const std::size_t colon = first_line_.rfind(':');
  if (colon != std::string::npos)
    port_ = std::atoi(first_line_.c_str() + colon + 1);
}

int TestServer::Stop() {
  // The first call sets pid_ to -1, so a later one, such as the destructor's, just returns the
  // stored status.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int wstatus = 0;
    ::waitpid(pid_, &wstatus, 0);
    // A server ended by a signal has no exit status and gives -1.
    status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    pid_ = -1;
    char buf[4096];
    for (ssize_t n; (n = ::read(err_, buf, sizeof buf)) > 0;)
      err_text_.append(buf, static_cast<std::size_t>(n));
    ::close(err_);
  }
  return status_;
}

// Binding to port 0 lets the kernel choose, and getsockname tells which port it chose. The socket
// is closed again so that the caller's program can bind the port; 0 means a call failed.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

int ConnectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

bool SendAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // send may take only part of the bytes, so the loop goes on from `done`. MSG_NOSIGNAL turns a
    // closed peer into an error here instead of a SIGPIPE that would end the test.
    const ssize_t n =
        ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string ReadUntilClosed(int fd, int timeout_ms, bool* closed) {
  std::string out;
  *closed = false;
  // One deadline covers the whole read: with 1000 ms and bytes arriving after 900, the next poll
  // waits at most 100.
  const auto end =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return out;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[65536];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // An error such as a reset counts as closed, just as an orderly end does.
    if (n <= 0) {
      *closed = true;
      return out;
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
}

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

}  // namespace testing_util
