// A file mapped read-only into memory: a look-up touches only the pages of
// the table entries, records and lines it reads.
#ifndef LOOKIX_MAPPED_FILE_H_
#define LOOKIX_MAPPED_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "store/status.h"

namespace lookix {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Fails with "LOOKIX: <path>: <reason>\n".
  store::Status Open(const std::string& path);

  std::string_view bytes() const { return {data_, size_}; }
  std::size_t size() const { return size_; }
  const std::string& path() const { return path_; }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::string path_;
};

}  // namespace lookix

#endif  // LOOKIX_MAPPED_FILE_H_
