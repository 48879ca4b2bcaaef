// The log of the requests answered, one line each in the combined format
// that nginx and Apache write:
//
//   127.0.0.1 - - [25/Dec/2026:16:48:36 +0000] "GET /api/lookup?q=water
//   HTTP/1.1" 200 1534 "-" "curl/8.5"
//
// Bytes that could make a line lie (quotes, backslashes, control bytes)
// are written as \xHH. Safe on many threads: each line is written whole.
// Under a flood of requests the lines are kept to a rate (LineRate): past
// it a line is dropped, and the caller counts it.
#ifndef SERVE_ACCESS_LOG_H_
#define SERVE_ACCESS_LOG_H_

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "base/status.h"

namespace serve {

// At most `per_second` lines a second, in bursts of up to `burst`: a token
// bucket, filled at the rate, that a line takes one from.
class LineRate {
 public:
  using Clock = std::chrono::steady_clock;
  LineRate(double per_second, double burst)
      : per_second_(per_second), burst_(burst), tokens_(burst) {}
  // Whether a line may be written at `now` (which never goes back).
  bool Take(Clock::time_point now);

 private:
  const double per_second_, burst_;
  double tokens_;
  Clock::time_point last_{};
};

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
    std::size_t bytes = 0;  // of the body, as sent
    std::string_view referer, user_agent;
  };
  // Writes the line of `e`; false when it is dropped, past the rate.
  bool Write(const Entry& e);

  // The lines a second kept under a flood, and the burst allowed.
  static constexpr double kLinesPerSecond = 2000, kBurstLines = 4000;

  // The line of `e` at `time` (seconds since the epoch, UTC).
  static std::string Line(const Entry& e, long long time);

 private:
  std::mutex mutex_;
  std::string path_;
  std::FILE* file_ = nullptr;
  LineRate rate_{kLinesPerSecond, kBurstLines};
};

}  // namespace serve

#endif  // SERVE_ACCESS_LOG_H_
