/*
 * Gathers output in one string and hands it to a file descriptor in large writes. The public
 * writers append a whole item and then call MaybeFlush, which empties the buffer when it is full
 * or, now and then, when enough time has passed. No timer runs: text left by a caller that falls
 * quiet waits for a later call, a Flush or the destructor. No lock is taken around the buffer.
 */
#include "store/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "store/status.h"

namespace store {

namespace {

constexpr std::size_t kFlushBytes = 1 << 20;
// Reading the clock on every call would cost more than formatting the line.
constexpr unsigned kCallsPerClockRead = 256;
constexpr auto kFlushInterval = std::chrono::milliseconds(100);

// Formats into the stack first and goes to the heap only for 256 characters or more. On a format
// error nothing is appended.
void AppendV(std::string* dst, const char* format, va_list args) {
  char small[256];
  // The first pass uses up the list it is given, so it gets a copy and `args` stays whole for the
  // second.
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return;
  if (static_cast<std::size_t>(n) < sizeof small) {
    dst->append(small, static_cast<std::size_t>(n));
    return;
  }
  std::size_t old = dst->size();
  // One byte more than the text, for the terminator vsnprintf writes; the last resize takes it off
  // again.
  dst->resize(old + static_cast<std::size_t>(n) + 1);
  std::vsnprintf(dst->data() + old, static_cast<std::size_t>(n) + 1, format,
                 args);
  dst->resize(old + static_cast<std::size_t>(n));
}

}  // namespace

std::string Format(const char* format, ...) {
  std::string out;
  va_list args;
  va_start(args, format);
  AppendV(&out, format, args);
  va_end(args);
  return out;
}

Console::Console(int fd) : fd_(fd), last_flush_(std::chrono::steady_clock::now()) {
  // The spare 4096 bytes let the append that crosses the limit usually fit without moving the
  // buffer.
  buffer_.reserve(kFlushBytes + 4096);
}

Console::~Console() { Flush(); }

void Console::Write(std::string_view text) {
  buffer_.append(text);
  MaybeFlush();
}

void Console::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendV(&buffer_, format, args);
  va_end(args);
  MaybeFlush();
}

// Digits come out last first and are then copied backwards: -42 at width 5 is stored as "24-",
// padded with 2 blanks and written "  -42". It leaves MaybeFlush to its callers, so no flush
// splits their item.
void Console::AppendDecimal(std::int64_t value, int width) {
  char digits[24];
  int n = 0;
  bool negative = value < 0;
  // Negated as unsigned, because the lowest int64 has no positive counterpart.
  std::uint64_t v = negative ? 0 - static_cast<std::uint64_t>(value)
                             : static_cast<std::uint64_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (negative) digits[n++] = '-';
  for (int pad = width - n; pad > 0; --pad) buffer_.push_back(' ');
  while (n > 0) buffer_.push_back(digits[--n]);
}

void Console::Progress(std::int32_t entry, std::int32_t line) {
  buffer_.append("entry=", 6);
  AppendDecimal(entry, 0);
  buffer_.append(" line=", 6);
  AppendDecimal(line, 0);
  buffer_.append(" \r", 2);
  MaybeFlush();
}

void Console::Counter(int value, int width) {
  AppendDecimal(value, width);
  buffer_.push_back('\r');
  MaybeFlush();
}

void Console::MaybeFlush() {
  if (buffer_.size() >= kFlushBytes) {
    Flush();
    return;
  }
  // Size is checked on each call, the clock only on every 256th since the last reading or flush.
  if (++calls_since_clock_ < kCallsPerClockRead) return;
  calls_since_clock_ = 0;
  if (std::chrono::steady_clock::now() - last_flush_ >= kFlushInterval) Flush();
}

bool Console::Flush() {
  last_flush_ = std::chrono::steady_clock::now();
  calls_since_clock_ = 0;
  const char* p = buffer_.data();
  std::size_t left = buffer_.size();
  bool ok = true;
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    // Interrupted before anything was written, so the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Emptied after a failure too: what was not written is dropped, and only the false returned
  // tells of it.
  buffer_.clear();
  return ok;
}

}  // namespace store
