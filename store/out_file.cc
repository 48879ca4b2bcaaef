/*
 * Sends output either to a stdio stream or, while in_memory_ is set, to a vector. Open() and
 * Adopt() both go through Start(), which sets up the stream. position_ advances only after a write
 * succeeds, and stdio failures after opening all give the same error.
 */
#include "store/out_file.h"

#include <unistd.h>

#include "store/pages.h"

namespace store {

OutFile::~OutFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool OutFile::Open(const std::string& path, std::size_t buffer_bytes) {
  return Start(std::fopen(path.c_str(), "wb"), path, buffer_bytes);
}

bool OutFile::Adopt(int fd, const std::string& path, std::size_t buffer_bytes) {
  std::FILE* file = ::fdopen(fd, "wb");
  // A failed fdopen leaves the descriptor open, so it is closed here; Start() then sees null and
  // returns false.
  if (file == nullptr) ::close(fd);
  return Start(file, path, buffer_bytes);
}

bool OutFile::Start(std::FILE* file, const std::string& path,
                    std::size_t buffer_bytes) {
  file_ = file;
  if (file_ == nullptr) return false;
  buffer_ = std::make_unique<char[]>(buffer_bytes);
  // Must come before any other operation on the stream.
  std::setvbuf(file_, buffer_.get(), _IOFBF, buffer_bytes);
  path_ = path;
  position_ = 0;
  return true;
}

Status OutFile::Write(std::span<const std::uint8_t> bytes) {
  return Write(bytes.data(), bytes.size());
}

void OutFile::OpenInMemory(std::size_t expected) {
  in_memory_ = true;
  memory_.clear();
  memory_.reserve(expected);
  position_ = 0;
  // The room is all written.
  MakePagesWritable(memory_.data(), expected);
}

Status OutFile::Write(const void* data, std::size_t size) {
  // An empty write succeeds even with no file open.
  if (size == 0) return Status::Ok();
  if (in_memory_) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    memory_.insert(memory_.end(), bytes, bytes + size);
    position_ += size;
    return Status::Ok();
  }
  if (file_ == nullptr || std::fwrite(data, 1, size, file_) != size) {
    return Status::Error(kWriteError);
  }
  position_ += size;
  return Status::Ok();
}

Status OutFile::Seek(std::uint64_t position) {
  // With output going to memory alone file_ is null, so seeking is an error.
  if (file_ == nullptr || std::fflush(file_) != 0 ||
      std::fseek(file_, static_cast<long>(position), SEEK_SET) != 0) {
    return Status::Error(kWriteError);
  }
  position_ = position;
  return Status::Ok();
}

Status OutFile::Flush() {
  if (in_memory_) return Status::Ok();
  if (file_ == nullptr || std::fflush(file_) != 0) {
    return Status::Error(kWriteError);
  }
  return Status::Ok();
}

Status OutFile::Close() {
  // memory_ is kept, so memory() can still be read after closing.
  in_memory_ = false;
  if (file_ == nullptr) return Status::Ok();
  bool ok = std::fflush(file_) == 0;
  // fclose stands first in the condition so that it runs even after a failed flush.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  return ok ? Status::Ok() : Status::Error(kWriteError);
}

}  // namespace store
