/*
 * Cuts a file or pipe into line pieces through a fixed buffer. After Open() returns kOk, each
 * Next() refills the buffer if less than a longest piece is unread, measures one piece and steps
 * past it. A read error or an exceeded size limit is remembered, so later calls keep returning
 * false.
 */
#include "builder/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "format/layout.h"

namespace builder {

namespace {
constexpr std::size_t kBufferBytes = 1 << 20;
}  // namespace

LineReader::LineReader() : buffer_(new char[kBufferBytes]) {}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

LineReader::OpenResult LineReader::Open(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return OpenResult::kCantOpen;
  path_ = path;
  struct stat st;
  // A pipe has no size to test here; Next() applies the limit to it as bytes are consumed.
  if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
    regular_ = true;
    size_ = static_cast<std::int64_t>(st.st_size);
    if (size_ > format::kMaxDictionaryBytes) return OpenResult::kTooLarge;
  }
  return OpenResult::kOk;
}

// Moves the unread bytes to the front and reads until at least one whole
// piece is in the buffer or the file has ended.
bool LineReader::Fill() {
  if (begin_ > 0) {
    // This overwrites the bytes that earlier pieces view, which is why a piece lasts only until
    // the next call.
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  while (!eof_ && end_ < kBufferBytes) {
    ssize_t n = ::read(fd_, buffer_.get() + end_, kBufferBytes - end_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      status_ = base::Status::Error(base::Format(
          "Error reading %s: %s\n", path_.c_str(), std::strerror(errno)));
      return false;
    }
    if (n == 0) {
      eof_ = true;
      break;
    }
    end_ += static_cast<std::size_t>(n);
    // A pipe may return short reads, so reading stops once a longest piece fits rather than
    // waiting for a full buffer.
    if (end_ - begin_ >= format::kMaxPieceBytes) break;
  }
  return true;
}

bool LineReader::Next(LinePiece* piece) {
  if (!status_.ok() || too_large_) return false;
  if (end_ - begin_ < format::kMaxPieceBytes && !eof_) {
    if (!Fill()) return false;
  }
  std::size_t avail = end_ - begin_;
  if (avail == 0) {
    size_ = static_cast<std::int64_t>(consumed_);
    return false;
  }
  const char* start = buffer_.get() + begin_;
  const std::size_t len = format::PieceLength(std::string_view(start, avail));
  // Tested before the piece is handed out, so its offset fits the 32-bit field.
  if (consumed_ + len >
      static_cast<std::uint64_t>(format::kMaxDictionaryBytes)) {
    size_ = static_cast<std::int64_t>(consumed_ + len);
    too_large_ = true;
    return false;
  }
  piece->offset = static_cast<std::uint32_t>(consumed_);
  piece->bytes = std::string_view(start, len);
  begin_ += len;
  consumed_ += len;
  return true;
}

}  // namespace builder
