// A file mapped read-only into memory: a look-up touches only the pages of
// the table entries, records and lines it reads.
//
// The builders rewrite their files in place, so a mapped file can shrink
// while it is read, and a read past its new end would raise SIGBUS. Every
// map is guarded: such a read finds zeros instead, and the map is marked
// damaged. A reader checks damaged() after it has read, and takes a damaged
// map as a file that changed under it: its answer is void.
#ifndef LOOKIX_MAPPED_FILE_H_
#define LOOKIX_MAPPED_FILE_H_

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "store/status.h"

namespace lookix {

// What tells one version of a file from the next.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  std::int64_t modified_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at `path` now; size -1 when it cannot be read.
FileStamp StampOf(const std::string& path);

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
  // The stamp of the file when it was opened.
  const FileStamp& stamp() const { return stamp_; }

  // True once a read found the file shorter than when it was mapped.
  bool damaged() const;
  // "LOOKIX: <path>: the file changed while it was read\n".
  store::Status Changed() const;

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  int slot_ = -1;  // in the table of guarded maps
  std::string path_;
  FileStamp stamp_;
};

}  // namespace lookix

#endif  // LOOKIX_MAPPED_FILE_H_
