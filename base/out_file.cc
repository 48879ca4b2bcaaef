/*
 * Writes a file through a buffer, or gathers its bytes in memory. The ways to open a file all end
 * in Start, which resets the state. Write fills the buffer, Drain empties it through WriteOut, and
 * Finish cuts and closes. position_ counts what the caller wrote, while offset_ counts what
 * reached the descriptor, so between calls they differ by buffered_ until a write fails. A failed
 * write sets failed_, which blocks later writes until the next Start.
 */
#include "base/out_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/pages.h"
#include "base/write_all.h"

namespace base {

namespace {

constexpr int kCreateMode = 0666;  // as fopen() makes files, less the umask

}  // namespace

OutFile::~OutFile() {
  if (fd_ < 0) return;
  // After a failure the buffered bytes are given up, but the file is still cut and closed.
  if (!failed_) Drain();
  Finish();
}

bool OutFile::Open(const std::string& path, std::size_t buffer_bytes) {
  return Start(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                      kCreateMode),
               path, buffer_bytes, false);
}

bool OutFile::OpenOver(const std::string& path, std::size_t buffer_bytes) {
  return Start(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kCreateMode), path,
      buffer_bytes, true);
}

bool OutFile::OpenNew(const std::string& path, std::size_t buffer_bytes) {
  return Start(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      kCreateMode),
               path, buffer_bytes, false);
}

bool OutFile::Adopt(int fd, const std::string& path, std::size_t buffer_bytes) {
  return Start(fd, path, buffer_bytes, false);
}

bool OutFile::Start(int fd, const std::string& path, std::size_t buffer_bytes,
                    bool cut_at_close) {
  fd_ = fd;
  if (fd_ < 0) return false;
  capacity_ = std::max<std::size_t>(buffer_bytes, 1);
  buffer_ = std::make_unique<char[]>(capacity_);
  buffered_ = 0;
  failed_ = false;
  cut_at_close_ = cut_at_close;
  offset_ = 0;
  end_ = 0;
  path_ = path;
  position_ = 0;
  return true;
}

void OutFile::OpenInMemory(std::size_t expected) {
  in_memory_ = true;
  memory_.clear();
  memory_.reserve(expected);
  position_ = 0;
  // The room is all written.
  MakePagesWritable(memory_.data(), expected);
}

bool OutFile::WriteOut(const char* data, std::size_t size) {
  if (failed_) return false;
  std::size_t written = 0;
  if (!WriteAll(fd_, data, size, &written)) failed_ = true;
  // Bytes written before a failure count too, so that Finish doesn't cut them off. end_ only
  // grows: after 100 bytes, a seek to 0 and 8 more, offset_ is 8 and end_ stays 100.
  offset_ += written;
  end_ = std::max(end_, offset_);
  return !failed_;
}

bool OutFile::Drain() {
  const bool ok = WriteOut(buffer_.get(), buffered_);
  buffered_ = 0;
  return ok;
}

bool OutFile::Finish() {
  bool ok = true;
  // Past the new bytes lie the older file's, when it was longer.
  if (cut_at_close_ && ::ftruncate(fd_, static_cast<off_t>(end_)) != 0)
    ok = false;
  if (::close(fd_) != 0) ok = false;
  fd_ = -1;
  return ok;
}

Status OutFile::Write(std::span<const std::uint8_t> bytes) {
  return Write(bytes.data(), bytes.size());
}

Status OutFile::Write(const void* data, std::size_t size) {
  if (size == 0) return Status::Ok();
  const auto* bytes = static_cast<const char*>(data);
  // Memory goes first, even when a file is open; Close ends this mode.
  if (in_memory_) {
    memory_.insert(memory_.end(), bytes, bytes + size);
    position_ += size;
    return Status::Ok();
  }
  if (fd_ < 0 || failed_) return Status::Error(kWriteError);
  std::size_t left = size;
  while (left > 0) {
    // What fills no whole buffer of its own is gathered first.
    if (buffered_ == 0 && left >= capacity_) {
      // With a capacity of 4, writes of 3 and then 6 bytes fill the buffer with one byte, drain
      // it, and send the other 5 straight from the caller's memory.
      if (!WriteOut(bytes, left)) return Status::Error(kWriteError);
      break;
    }
    const std::size_t n = std::min(left, capacity_ - buffered_);
    std::memcpy(buffer_.get() + buffered_, bytes, n);
    buffered_ += n;
    bytes += n;
    left -= n;
    if (buffered_ == capacity_ && !Drain()) return Status::Error(kWriteError);
  }
  position_ += size;
  return Status::Ok();
}

Status OutFile::Seek(std::uint64_t position) {
  // Draining must come before the move, or the buffered bytes would land at the new position. In
  // memory, without a descriptor, this fails.
  if (fd_ < 0 || !Drain() ||
      ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) {
    return Status::Error(kWriteError);
  }
  offset_ = position;
  position_ = position;
  return Status::Ok();
}

Status OutFile::Flush() {
  if (in_memory_) return Status::Ok();
  if (fd_ < 0 || !Drain()) return Status::Error(kWriteError);
  return Status::Ok();
}

Status OutFile::Close() {
  // memory_ is kept, so memory() can still be read after the close.
  in_memory_ = false;
  if (fd_ < 0) return Status::Ok();
  bool ok = Drain();
  // Finish comes first in the test so that the descriptor is closed even when Drain failed.
  ok = Finish() && ok;
  return ok ? Status::Ok() : Status::Error(kWriteError);
}

}  // namespace base
