/*
 * Turns a failure's message into the line a program prints, and builds message text from printf
 * formats.
 */
#include "base/status.h"

#include <cstdio>

namespace base {

std::string Status::Line(const char* program) const {
  if (message_.ends_with('\n')) return message_;
  return std::string(program) + ": " + message_ + "\n";
}

std::string FormatV(const char* format, va_list args) {
  char small[256];
  va_list copy;
  // A pass of vsnprintf uses up its list, so measuring takes the copy and leaves args for the
  // second pass.
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return std::string();
  // n leaves out the closing zero: 255 characters fit here, 256 do not.
  if (static_cast<std::size_t>(n) < sizeof small) {
    return std::string(small, static_cast<std::size_t>(n));
  }
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = FormatV(format, args);
  va_end(args);
  return out;
}

}  // namespace base
