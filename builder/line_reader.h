// The dictionary read as a sequence of line pieces (format/line_pieces.h)
// by the one-thread scan: from a regular file or from a pipe, through a
// buffer, never past 16 MiB.
#ifndef BUILDER_LINE_READER_H_
#define BUILDER_LINE_READER_H_

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"
#include "format/layout.h"
#include "format/line_pieces.h"

namespace builder {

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
  const base::Status& status() const { return status_; }
  // True when the sequence ended because the file passed
  // kMaxDictionaryBytes; size() then tells how far it was read.
  bool too_large() const { return too_large_; }

  // The size of an opened regular file; after the last piece, the number of
  // bytes read.
  std::int64_t size() const { return size_; }

  // The open dictionary, which stays the reader's, whether it is a regular
  // file, and the name it was opened by.
  int fd() const { return fd_; }
  bool regular() const { return regular_; }
  const std::string& path() const { return path_; }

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
  bool regular_ = false;
  std::int64_t size_ = 0;
  base::Status status_ = base::Status::Ok();
};

}  // namespace builder

#endif  // BUILDER_LINE_READER_H_
