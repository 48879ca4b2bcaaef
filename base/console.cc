/*
 * Gathers output in one buffer and sends it to a descriptor in large writes. Small texts, progress
 * lines and counters go the same way: Reserve makes room, the bytes are put at the end, size_
 * moves on and MaybeFlush decides whether to write. Printf formats first and hands its text to
 * Write. A large text goes straight out after what was gathered, which keeps the bytes in order.
 * ProgressLines counts up the digits of its last line and falls back to FormatProgress when it
 * can't.
 */
#include "base/console.h"

#include <unistd.h>

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/status.h"
#include "base/write_all.h"

namespace base {

namespace {

constexpr std::size_t kFlushBytes = 1 << 20;
// Reading the clock on every call would cost more than formatting the line.
constexpr unsigned kCallsPerClockRead = 256;
constexpr auto kFlushInterval = std::chrono::milliseconds(100);

}  // namespace

Console::Console(int fd)
    : fd_(fd),
      buffer_(new char[kFlushBytes]),
      capacity_(kFlushBytes),
      last_flush_(std::chrono::steady_clock::now()) {}

Console::~Console() { Flush(); }

char* Console::Reserve(std::size_t n) {
  if (capacity_ - size_ < n) {
    Flush();
    if (capacity_ < n) {
      // Nothing is copied over, as Flush has just set size_ to 0.
      std::unique_ptr<char[]> bigger(new char[n]);
      buffer_ = std::move(bigger);
      capacity_ = n;
    }
  }
  return buffer_.get() + size_;
}

void Console::Write(std::string_view text) {
  if (text.size() >= capacity_ / 4) {
    // Worth no copy (a slice's progress lines): what is gathered goes
    // first, then the text.
    const bool flushed = Flush();
    // WriteOut comes first in the test, so the text is tried even after a failed flush. Flush has
    // cleared failed_, so the failure is noted again for the next Flush to return.
    if (!WriteOut(text.data(), text.size()) || !flushed) failed_ = true;
    return;
  }
  char* p = Reserve(text.size());
  std::memcpy(p, text.data(), text.size());
  size_ += text.size();
  MaybeFlush();
}

void Console::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  Write(text);
}

char* FormatProgress(char* p, std::int32_t entry, std::int32_t line) {
  // The longest line takes 36 bytes: 6 + 11 + 6 + 11 + 2, where 11 is a sign and ten digits.
  char* const end = p + kProgressBytes;
  std::memcpy(p, "entry=", 6);
  p = std::to_chars(p + 6, end, entry).ptr;
  std::memcpy(p, " line=", 6);
  p = std::to_chars(p + 6, end, line).ptr;
  p[0] = ' ';
  p[1] = '\r';
  return p + 2;
}

bool ProgressLines::CountUp(char* begin, char* end, std::uint32_t n) {
  for (char* d = end; n != 0;) {
    if (d == begin) return false;
    --d;
    // Adds from the last digit, with the carry put into what is left of `n`. For "98" and 15: 8 +
    // 5 leaves 3 and n = 2, 9 + 2 leaves 1 and n = 1, then no digit is left and the result is
    // false.
    std::uint32_t v = static_cast<std::uint32_t>(*d - '0') + n % 10;
    n /= 10;
    if (v >= 10) {
      v -= 10;
      ++n;
    }
    *d = static_cast<char>('0' + v);
  }
  return true;
}

char* ProgressLines::Write(char* p, std::int32_t entry, std::int32_t line) {
  constexpr std::size_t kEntryBegin = 6;  // after "entry="
  const bool next = size_ != 0 && entry_ >= 0 && line_ >= 0 &&
                    entry >= entry_ && line == line_ + 1;
  if (!next ||
      !CountUp(text_ + kEntryBegin, text_ + entry_end_,
               static_cast<std::uint32_t>(entry - entry_)) ||
      !CountUp(text_ + line_begin_, text_ + line_end_, 1)) {
    // Also mends digits that a failed CountUp left half changed. For "entry=12 line=345 \r", size_
    // is 19, line_end_ 17, line_begin_ 14 and entry_end_ 8.
    size_ =
        static_cast<std::size_t>(FormatProgress(text_, entry, line) - text_);
    line_end_ = size_ - 2;  // before " \r"
    line_begin_ = line_end_;
    while (text_[line_begin_ - 1] != '=') --line_begin_;
    entry_end_ = line_begin_ - 6;  // before " line="
  }
  entry_ = entry;
  line_ = line;
  std::memcpy(p, text_, size_);
  return p + size_;
}

void Console::Progress(std::int32_t entry, std::int32_t line) {
  char* const start = Reserve(kProgressBytes);
  size_ +=
      static_cast<std::size_t>(progress_.Write(start, entry, line) - start);
  MaybeFlush();
}

void Console::Counter(int value, int width) {
  char* const start =
      Reserve(32 + static_cast<std::size_t>(width > 0 ? width : 0));
  size_ += static_cast<std::size_t>(WriteCounter(start, value, width) - start);
  MaybeFlush();
}

char* Console::WriteCounter(char* p, int value, int width) {
  char digits[16];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  int n = static_cast<int>(end - digits);
  // Value 42 in width 5 gets three blanks; a width too small pads nothing and cuts no digit.
  for (int pad = width - n; pad > 0; --pad) *p++ = ' ';
  std::memcpy(p, digits, static_cast<std::size_t>(n));
  p += n;
  *p++ = '\r';
  return p;
}

void Console::MaybeFlush() {
  // Fewer than 256 calls never look at the clock, so when calls are rare text waits until an
  // explicit Flush or a full buffer.
  if (++calls_since_clock_ < kCallsPerClockRead) return;
  calls_since_clock_ = 0;
  if (std::chrono::steady_clock::now() - last_flush_ >= kFlushInterval) Flush();
}

bool Console::WriteOut(const char* p, std::size_t n) {
  return WriteAll(fd_, p, n);
}

bool Console::Flush() {
  last_flush_ = std::chrono::steady_clock::now();
  calls_since_clock_ = 0;
  // The write stands before failed_ so that it is made in either case. The buffer is emptied even
  // on failure: its bytes are not tried again.
  const bool ok = WriteOut(buffer_.get(), size_) && !failed_;
  size_ = 0;
  failed_ = false;
  return ok;
}

}  // namespace base
