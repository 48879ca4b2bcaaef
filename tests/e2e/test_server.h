// A running `LOOKIX serve` for the server's tests, stopped with SIGTERM when
// it goes, and plain sockets to it.
#ifndef TESTS_E2E_TEST_SERVER_H_
#define TESTS_E2E_TEST_SERVER_H_

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/e2e/http_client.h"

namespace testing_util {

class TestServer {
 public:
  // `LOOKIX serve` with `args`, in `dir`, once it says where it listens;
  // with at most `address_space` bytes of address space when it is set.
  TestServer(const std::string& dir, const std::vector<std::string>& args,
             long address_space = -1);
  // The same, started by the program `before` names with its arguments
  // (systemd-socket-activate, say), which then runs LOOKIX serve.
  TestServer(const std::string& dir, const std::vector<std::string>& before,
             const std::vector<std::string>& args);
  ~TestServer() { Stop(); }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // SIGTERM, then the exit status; and what it wrote on standard error.
  int Stop();

  int port() const { return port_; }
  // With --dict-port: DICT's port, and the line that says it.
  int dict_port() const { return dict_port_; }
  const std::string& dict_line() const { return dict_line_; }
  pid_t pid() const { return pid_; }
  const std::string& first_line() const { return first_line_; }
  const std::string& err() const { return err_text_; }
  HttpClient Client() const { return HttpClient(port_); }

 private:
  void Start(const std::string& dir, const std::vector<std::string>& program,
             const std::vector<std::string>& args, long address_space);
  pid_t pid_ = -1;
  int err_ = -1;
  int port_ = 0;
  int dict_port_ = 0;
  std::string dict_line_;
  int status_ = -1;
  std::string first_line_;
  std::string err_text_;
};

// A port of loopback that nothing listens on now.
int FreePort();

// A blocking TCP connection to the loopback port, or -1.
int ConnectTo(int port);
// Writes all of `bytes`; false when the connection would not take them.
bool SendAll(int fd, const std::string& bytes);
// What the connection gives until the peer closes it or `timeout_ms`
// passes; *closed tells which.
std::string ReadUntilClosed(int fd, int timeout_ms, bool* closed);

// The resident memory of process `pid`, in KiB, or -1.
long ResidentKiB(pid_t pid);

}  // namespace testing_util

#endif  // TESTS_E2E_TEST_SERVER_H_
