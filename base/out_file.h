// A file that a program writes: an index file, a run file, a group file.
//
// Every write, seek, flush and close is checked; a failure is returned as
// "Writting Error or Disk Full!\n", never left as a silently short file. The
// destructor writes out what is buffered and closes a file still open, so
// that what was written before a failure stays on disk.
#ifndef BASE_OUT_FILE_H_
#define BASE_OUT_FILE_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/status.h"

namespace base {

inline constexpr const char kWriteError[] = "Writting Error or Disk Full!\n";

class OutFile {
 public:
  OutFile() = default;
  ~OutFile();
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  // Creates or empties the file, written through a buffer of
  // `buffer_bytes`. False when it cannot be opened.
  bool Open(const std::string& path, std::size_t buffer_bytes = 1 << 16);
  // Creates the file, or writes over the one there in place, and cuts it
  // where the writes end when it is closed: in the end the same bytes as
  // Open(). For an index built again: emptying a file frees its blocks and
  // its cached pages, and makes the file system write the new ones out at
  // the close, about 0.7 ms for an index of a megabyte; written over, it
  // keeps them. Until then the file holds the older bytes past the new
  // ones.
  bool OpenOver(const std::string& path, std::size_t buffer_bytes = 1 << 16);
  // Creates the file, only new: false too when a file of that name is
  // there.
  bool OpenNew(const std::string& path, std::size_t buffer_bytes = 1 << 16);
  // The same as Open() for a file that is open already, empty, as `fd`,
  // which it then owns (and closes, even when it returns false).
  bool Adopt(int fd, const std::string& path,
             std::size_t buffer_bytes = 1 << 16);
  // Gathers what is written in memory(), from position 0: the head of a
  // file laid out before the file may be opened, in room for `expected`
  // bytes taken at once. It cannot seek.
  void OpenInMemory(std::size_t expected = 0);
  bool is_open() const { return fd_ >= 0 || in_memory_; }
  std::span<const std::uint8_t> memory() const { return memory_; }

  Status Write(std::span<const std::uint8_t> bytes);
  Status Write(const void* data, std::size_t size);
  // Flushes and moves to an absolute position.
  Status Seek(std::uint64_t position);
  // Pushes buffered bytes to the file.
  Status Flush();
  Status Close();

  // Where the next byte goes.
  std::uint64_t position() const { return position_; }
  const std::string& path() const { return path_; }

 private:
  bool Start(int fd, const std::string& path, std::size_t buffer_bytes,
             bool cut_at_close);
  // Writes [data, data + size) at the file's offset; false, for good, once
  // a write fails.
  bool WriteOut(const char* data, std::size_t size);
  bool Drain();
  // Cuts an over-written file where its writes end, and closes it.
  bool Finish();

  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t buffered_ = 0;
  bool failed_ = false;
  bool cut_at_close_ = false;
  std::uint64_t offset_ = 0;  // the descriptor's offset
  std::uint64_t end_ = 0;     // the end of the bytes that reached the file
  std::string path_;
  std::uint64_t position_ = 0;
  bool in_memory_ = false;
  std::vector<std::uint8_t> memory_;
};

}  // namespace base

#endif  // BASE_OUT_FILE_H_
