// A file mapped read-only into memory: a look-up touches only the pages of
// the table entries, records and lines it reads.
//
// The builders rewrite their files in place, so a mapped file can shrink
// while it is read. The map is guarded (store/guarded_map.h): a read past
// the new end finds zeros, and the file says it is damaged. A reader
// checks damaged() after it has read, and takes a damaged file as one that
// changed under it: its answer is void.
#ifndef LOOKIX_MAPPED_FILE_H_
#define LOOKIX_MAPPED_FILE_H_

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "store/guarded_map.h"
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
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Fails with "LOOKIX: <path>: <reason>\n".
  store::Status Open(const std::string& path);

  std::string_view bytes() const { return map_.bytes(); }
  std::size_t size() const { return map_.bytes().size(); }
  const std::string& path() const { return path_; }
  // The stamp of the file when it was opened.
  const FileStamp& stamp() const { return stamp_; }

  // True once a read found the file shorter than when it was mapped.
  bool damaged() const { return map_.damaged(); }
  // "LOOKIX: <path>: the file changed while it was read\n".
  store::Status Changed() const;

 private:
  store::GuardedMap map_;
  std::string path_;
  FileStamp stamp_;
};

}  // namespace lookix

#endif  // LOOKIX_MAPPED_FILE_H_
