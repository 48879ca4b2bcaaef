// The log of the requests answered, one line each in the combined format
// that nginx and Apache write:
//
//   127.0.0.1 - - [25/Dec/2026:16:48:36 +0000] "GET /api/lookup?q=water
//   HTTP/1.1" 200 1534 "-" "curl/8.5"
//
// Bytes that could make a line lie (quotes, backslashes, control bytes)
// are written as \xHH. Safe on many threads: each line is written whole.
#ifndef SERVE_ACCESS_LOG_H_
#define SERVE_ACCESS_LOG_H_

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "base/status.h"

namespace serve {

class AccessLog {
 public:
  AccessLog() = default;
  ~AccessLog();
  AccessLog(const AccessLog&) = delete;
  AccessLog& operator=(const AccessLog&) = delete;

  // Appends to `path`, or writes to standard error for "-". Fails when the
  // file cannot be opened.
  base::Status Open(const std::string& path);
  // Opens the file again, after it was moved away: what SIGHUP asks. A
  // file that cannot be opened keeps the old one, and says so on standard
  // error.
  void Reopen();
  bool on() const { return file_ != nullptr; }

  struct Entry {
    std::string_view client;        // its address
    std::string_view request_line;  // empty when none was read whole
    int status = 0;
    std::size_t bytes = 0;  // of the body sent
    std::string_view referer, user_agent;
  };
  void Write(const Entry& e);

  // The line of `e` at `time` (seconds since the epoch, UTC).
  static std::string Line(const Entry& e, long long time);

 private:
  std::mutex mutex_;
  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace serve

#endif  // SERVE_ACCESS_LOG_H_
