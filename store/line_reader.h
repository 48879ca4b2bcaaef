// The dictionary as a sequence of line pieces.
//
// A piece is a line up to and including its line feed, or the first 1023
// bytes of a longer line; the rest of such a line comes as further pieces.
// The last line of a file needs no line feed. Every byte of the file lies in
// exactly one piece, NULs and carriage returns included.
#ifndef STORE_LINE_READER_H_
#define STORE_LINE_READER_H_

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "store/layout.h"
#include "store/status.h"

namespace store {

// The length of the piece that begins `rest`: up to and including its
// first line feed, at most 1023 bytes, or all of `rest` when it is shorter
// and holds no line feed (the end of the file).
inline std::size_t PieceLength(std::string_view rest) {
  const std::size_t window =
      rest.size() < kMaxPieceBytes ? rest.size() : kMaxPieceBytes;
  const void* lf = std::memchr(rest.data(), '\n', window);
  return lf ? static_cast<std::size_t>(static_cast<const char*>(lf) -
                                       rest.data()) +
                  1
            : window;
}

struct LinePiece {
  std::uint32_t offset;    // where the piece begins in the file
  std::string_view bytes;  // 1 to 1023 bytes; valid until the next Next()
};

class LineReader {
 public:
  enum class OpenResult { kOk, kCantOpen, kTooLarge };

  LineReader();
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens a dictionary for reading. kTooLarge when it is a file of more than
  // kMaxDictionaryBytes; size() then tells its size.
  OpenResult Open(const std::string& path);

  // The next piece, or false at the end of the file. A read error, or a file
  // that grows past kMaxDictionaryBytes as it is read (a pipe, say), also
  // ends the sequence; status() then tells which.
  bool Next(LinePiece* piece);
  const Status& status() const { return status_; }
  // True when the sequence ended because the file passed
  // kMaxDictionaryBytes; size() then tells how far it was read.
  bool too_large() const { return too_large_; }

  // The size of an opened regular file; after the last piece, the number of
  // bytes read.
  std::int64_t size() const { return size_; }

 private:
  bool Fill();

  int fd_ = -1;
  std::string path_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;       // first unread byte in buffer_
  std::size_t end_ = 0;         // one past the last byte read into buffer_
  std::uint64_t consumed_ = 0;  // file offset of buffer_[begin_]
  bool eof_ = false;
  bool too_large_ = false;
  std::int64_t size_ = 0;
  Status status_ = Status::Ok();
};

}  // namespace store

#endif  // STORE_LINE_READER_H_
