// The failure value that carries a message from where a fault is found up to
// the one exit path of a program. Nothing below a program's main prints an
// error or exits.
#ifndef BASE_STATUS_H_
#define BASE_STATUS_H_

#include <cstdarg>
#include <string>
#include <utility>

namespace base {

class [[nodiscard]] Status {
 public:
  static Status Ok() { return Status(); }
  // `message` is printed as it stands, its line feed (if any) included.
  static Status Error(std::string message) {
    Status s;
    s.failed_ = true;
    s.message_ = std::move(message);
    return s;
  }

  bool ok() const { return !failed_; }
  const std::string& message() const { return message_; }

 private:
  Status() = default;
  bool failed_ = false;
  std::string message_;
};

// printf-style formatting for messages that name a file or a number.
std::string Format(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* format, va_list args);

}  // namespace base

#endif  // BASE_STATUS_H_
