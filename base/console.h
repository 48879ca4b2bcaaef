// Standard output of a program: progress lines and messages.
//
// Text is gathered in a buffer and written out when about 100 ms have passed
// since the last write, when the buffer is large, and by Flush(). A person at
// a terminal sees the progress move; a file or pipe gets exactly the same
// bytes without a system call per line.
#ifndef BASE_CONSOLE_H_
#define BASE_CONSOLE_H_

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace base {

// Room a progress line needs.
inline constexpr std::size_t kProgressBytes = 64;

// Writes "entry=%ld line=%ld \r" at `p`; returns the end.
char* FormatProgress(char* p, std::int32_t entry, std::int32_t line);

// The scan's progress lines one after another, as FormatProgress writes
// them. A scan prints one a line, each with the line count one up and the
// entry count a little up: the text of the last line is kept and its digits
// counted up, so that a line costs a copy rather than two conversions.
class ProgressLines {
 public:
  // Writes the line of (entry, line) at `p`; returns the end.
  char* Write(char* p, std::int32_t entry, std::int32_t line);

 private:
  // Adds `n` to the decimal digits in [begin, end); false when the sum
  // needs another digit (nothing is then to be trusted).
  static bool CountUp(char* begin, char* end, std::uint32_t n);

  char text_[kProgressBytes] = {};
  std::size_t size_ = 0;  // 0: no line yet
  std::int32_t entry_ = 0, line_ = 0;
  std::size_t entry_end_ = 0, line_begin_ = 0, line_end_ = 0;
};

class Console {
 public:
  explicit Console(int fd = 1);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void Write(std::string_view text);
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // "entry=%ld line=%ld \r", the scan's line of progress.
  void Progress(std::int32_t entry, std::int32_t line);
  // "%d\r" and "%5d\r", the spill's and the join's bucket counters.
  void Counter(int value, int width);
  // What Counter(value, width) prints, at `p`, which has room for 32 bytes
  // and `width`; returns the end.
  static char* WriteCounter(char* p, int value, int width);

  // Writes out what is buffered. False when the write failed.
  bool Flush();

 private:
  void MaybeFlush();
  // Writes all of it to fd_; false when a write failed.
  bool WriteOut(const char* p, std::size_t n);
  // Room for `n` more bytes at buffer_ + size_.
  char* Reserve(std::size_t n);

  int fd_;
  ProgressLines progress_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  std::size_t capacity_;
  unsigned calls_since_clock_ = 0;
  bool failed_ = false;  // a write past the buffer failed since the last Flush
  std::chrono::steady_clock::time_point last_flush_;
};

}  // namespace base

#endif  // BASE_CONSOLE_H_
