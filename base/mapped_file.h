// A file mapped read-only into memory: a look-up touches only the pages of
// the table entries, records and lines it reads, and a scan reads the file
// without a copy.
//
// The builders rewrite their files in place, so a mapped file can shrink
// while it is read. The map is guarded (guarded_map.h): a read past the new
// end finds zeros, and the file says it is damaged. A reader checks
// damaged() after it has read, and takes a damaged file as one that changed
// under it: its answer is void.
#ifndef BASE_MAPPED_FILE_H_
#define BASE_MAPPED_FILE_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/guarded_map.h"
#include "base/status.h"

namespace base {

// What tells one version of a file from the next.
// A file renamed over another is another inode; one written in place
// changes its times: a rename changes the change time of what it moves.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at `path` now; size -1 when it cannot be read.
FileStamp StampOf(const std::string& path);

class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Opens and maps `path`, a regular file. Fails with
  // "<prefix><path>: <reason>\n" (with an empty prefix the bare
  // "<path>: <reason>", which a program's main prints with its name), at
  // once for anything else (a pipe, a device, a folder): their bytes have
  // no bound, and a pipe with no writer is not waited for.
  Status Open(const std::string& path, const char* prefix);
  // Maps the regular file open as `fd`, which stays the caller's, as the
  // file at `path`. False, mapping nothing, for any other file or when it
  // cannot be mapped.
  bool MapOpened(int fd, const std::string& path);

  std::string_view bytes() const { return map_.bytes(); }
  std::size_t size() const { return bytes().size(); }
  const std::string& path() const { return path_; }
  // The stamp of the file when it was opened.
  const FileStamp& stamp() const { return stamp_; }

  // True once a read found the file shorter than when it was mapped.
  bool damaged() const { return map_.damaged(); }
  // "<prefix><path>: the file changed while it was read\n".
  Status Changed() const;

  // Lets go of the pages that lie wholly in [begin, end), which are read
  // no more, or of the whole map: bytes() is empty then.
  void DropPages(std::size_t begin, std::size_t end) {
    map_.DropPages(begin, end);
  }
  void Unmap() { map_.Unmap(); }

 private:
  GuardedMap map_;
  std::string path_;
  std::string prefix_;
  FileStamp stamp_;
};

}  // namespace base

#endif  // BASE_MAPPED_FILE_H_
