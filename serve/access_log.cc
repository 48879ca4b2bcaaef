/*
 * Formats log lines and appends them at a bounded rate. Write builds the text through Line and
 * QuotedField, then takes the mutex, asks the token bucket for a token and puts the line in the
 * file. Open takes no lock, so it has to finish before other threads write; Reopen swaps the file
 * under the same mutex as Write.
 */
#include "serve/access_log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace serve {

namespace {

// `field` between quotes, its quotes, backslashes and control bytes as
// \xHH; "-" when empty.
std::string QuotedField(std::string_view field) {
  if (field.empty()) return "\"-\"";
  std::string q = "\"";
  for (const char c : field) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == '"' || c == '\\') {
      // Four characters and the ending NUL: a quote becomes \x22.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      q += hex;
    } else {
      q += c;
    }
  }
  return q + "\"";
}

}  // namespace

AccessLog::~AccessLog() {
  if (file_ != nullptr && file_ != stderr) std::fclose(file_);
}

base::Status AccessLog::Open(const std::string& path) {
  path_ = path;
  if (path == "-") {
    file_ = stderr;
    return base::Status::Ok();
  }
  file_ = std::fopen(path.c_str(), "a");
  if (file_ == nullptr)
    return base::Status::Error(
        base::Format("LOOKIX: serve: can't open the access log %s: %s\n",
                     path.c_str(), std::strerror(errno)));
  std::setvbuf(file_, nullptr, _IOLBF, 0);
  return base::Status::Ok();
}

void AccessLog::Reopen() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_ == nullptr || file_ == stderr) return;
  // The new file is opened before the old one is closed, so a failure leaves file_ usable.
  std::FILE* fresh = std::fopen(path_.c_str(), "a");
  if (fresh == nullptr) {
    std::fprintf(stderr,
                 "LOOKIX: serve: can't open the access log %s again: %s\n",
                 path_.c_str(), std::strerror(errno));
    return;
  }
  std::setvbuf(fresh, nullptr, _IOLBF, 0);
  std::fclose(file_);
  file_ = fresh;
}

std::string AccessLog::Line(const Entry& e, long long time) {
  std::tm tm{};
  const std::time_t t = static_cast<std::time_t>(time);
  ::gmtime_r(&t, &tm);
  char when[40];
  std::strftime(when, sizeof when, "[%d/%b/%Y:%H:%M:%S +0000]", &tm);
  std::string line(e.client.empty() ? "-" : e.client);
  line += " - - ";
  line += when;
  line += " " + QuotedField(e.request_line) + " " + std::to_string(e.status) +
          " " + std::to_string(e.bytes) + " " + QuotedField(e.referer) + " " +
          QuotedField(e.user_agent) + "\n";
  return line;
}

bool LineRate::Take(Clock::time_point now) {
  // The first call finds last_ unset and the bucket full, so it adds nothing. Later, at 2000 a
  // second and a burst of 4000, an emptied bucket has a token again after 0.5 ms and is full after
  // 2 s.
  if (last_ != Clock::time_point{}) {
    const double seconds = std::chrono::duration<double>(now - last_).count();
    tokens_ = std::min(burst_, tokens_ + seconds * per_second_);
  }
  last_ = now;
  if (tokens_ < 1) return false;
  tokens_ -= 1;
  return true;
}

bool AccessLog::Write(const Entry& e) {
  // Built outside the lock, so threads wait only for the token and the write. The token is taken
  // under the lock, since LineRate has none of its own.
  const std::string line = Line(e, static_cast<long long>(std::time(nullptr)));
  std::lock_guard<std::mutex> lock(mutex_);
  if (!rate_.Take(LineRate::Clock::now())) return false;
  if (file_ != nullptr) std::fputs(line.c_str(), file_);
  return true;
}

}  // namespace serve
