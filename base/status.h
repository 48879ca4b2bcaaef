// The failure value that carries a message from where a fault is found up to
// the one exit path of a program. Nothing below a program's main prints an
// error or exits.
//
// A failure has a kind, so that those above it can tell faults apart without
// reading its message or asking the files again: a request that is bad
// (invalid), something asked for that is not there (not found), files that
// changed under a read (outdated) or are damaged as they stand, files that
// are not there to be read (missing), and a read that met the end of the
// memory or of the work it may do. No kind is any protocol's number: each
// front end maps the kinds to its own.
//
// The reader's messages are bare: no program name before them, no line feed
// after them; each program's main adds both (Status::Line). The builders'
// messages, whose bytes are part of their console, still carry the prefix
// their callers give and their line feed, and are printed as they stand.
#ifndef BASE_STATUS_H_
#define BASE_STATUS_H_

#include <cstdarg>
#include <string>
#include <utility>

namespace base {

enum class Fault {
  kNone,
  kFailed,         // a read or write the system refused, or any other
  kInvalid,        // a request or input that is not well formed
  kNotFound,       // what was asked for is not there
  kOutdated,       // a file changed while it was read: read it again
  kDamaged,        // a file as it stands is not what it must be
  kMissing,        // a file that is not there, or cannot be opened
  kShortOfMemory,  // the memory ran out
  kTooMuchWork,    // the work a request may do was spent
};

class [[nodiscard]] Status {
 public:
  static Status Ok() { return Status(); }
  // `message` is printed as it stands, its line feed (if any) included.
  static Status Error(std::string message) {
    return Of(Fault::kFailed, std::move(message));
  }
  static Status Of(Fault fault, std::string message) {
    Status s;
    s.fault_ = fault == Fault::kNone ? Fault::kFailed : fault;
    s.message_ = std::move(message);
    return s;
  }
  static Status Invalid(std::string m) {
    return Of(Fault::kInvalid, std::move(m));
  }
  static Status NotFound(std::string m) {
    return Of(Fault::kNotFound, std::move(m));
  }
  static Status Outdated(std::string m) {
    return Of(Fault::kOutdated, std::move(m));
  }
  static Status Damaged(std::string m) {
    return Of(Fault::kDamaged, std::move(m));
  }
  static Status Missing(std::string m) {
    return Of(Fault::kMissing, std::move(m));
  }
  static Status ShortOfMemory(std::string m) {
    return Of(Fault::kShortOfMemory, std::move(m));
  }
  static Status TooMuchWork(std::string m) {
    return Of(Fault::kTooMuchWork, std::move(m));
  }

  bool ok() const { return fault_ == Fault::kNone; }
  Fault fault() const { return fault_; }
  const std::string& message() const { return message_; }
  // The message as a program prints it: "PROGRAM: message\n", for a bare
  // message; one that already ends in a line feed as it stands.
  std::string Line(const char* program) const;
  // The same failure, another kind: for a caller that knows better what a
  // fault below it means.
  Status As(Fault fault) const { return Of(fault, message_); }

 private:
  Status() = default;
  Fault fault_ = Fault::kNone;
  std::string message_;
};

// printf-style formatting for messages that name a file or a number.
std::string Format(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* format, va_list args);

}  // namespace base

#endif  // BASE_STATUS_H_
