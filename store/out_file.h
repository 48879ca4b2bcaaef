// A file that a program writes: an index file, a run file, a group file.
//
// Every write, seek, flush and close is checked; a failure is returned as
// "Writting Error or Disk Full!\n", never left as a silently short file. The
// destructor closes a file still open, so that what was written before a
// failure stays on disk.
#ifndef STORE_OUT_FILE_H_
#define STORE_OUT_FILE_H_

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "store/status.h"

namespace store {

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
  // The same for a file that is open already, empty, as `fd`, which it then
  // owns (and closes, even when it returns false).
  bool Adopt(int fd, const std::string& path,
             std::size_t buffer_bytes = 1 << 16);
  // Gathers what is written in memory(), from position 0: the head of a
  // file laid out before the file may be opened, in room for `expected`
  // bytes taken at once. It cannot seek.
  void OpenInMemory(std::size_t expected = 0);
  bool is_open() const { return file_ != nullptr || in_memory_; }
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
  bool Start(std::FILE* file, const std::string& path,
             std::size_t buffer_bytes);

  // The stream's buffer: stdio ignores a size given without a buffer. It
  // outlives the stream, which the destructor closes first.
  std::unique_ptr<char[]> buffer_;
  std::FILE* file_ = nullptr;
  std::string path_;
  std::uint64_t position_ = 0;
  bool in_memory_ = false;
  std::vector<std::uint8_t> memory_;
};

}  // namespace store

#endif  // STORE_OUT_FILE_H_
