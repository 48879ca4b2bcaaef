// The folder a build makes its set in, beside the set's folder DIR:
// DIR.new.XXXXXX, renamed to DIR once the set in it is whole.
//
// A build that is stopped (killed, the machine down) leaves it behind, and
// the next build of DIR removes it, telling it from anything else of that
// name by what the build put in it first: the folder is made private
// (mode 0700), then a marker file is put in it, and the folder is locked
// (flock) for as long as its build runs, so that a build under way keeps
// its folder. The old set a build has put aside in its place, before it
// removes it, is recognised as a set (set_folder.h).
#ifndef FIT_WORK_FOLDER_H_
#define FIT_WORK_FOLDER_H_

#include <string>

#include "base/status.h"

namespace fit {

// The name of the marker, in the folder.
inline constexpr char kWorkMarkerName[] = ".build-dictionary-set";

class WorkFolder {
 public:
  WorkFolder() = default;
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  // Lets go of the lock; the folder stays as it is.
  ~WorkFolder();

  // Makes a new folder beside `dir`, its marker in it, locked, and then
  // readable by all as a folder made by any program would be. On a
  // failure, nothing is left. Messages begin with `prefix`.
  base::Status Make(const std::string& dir, const char* prefix);
  const std::string& path() const { return path_; }

  // Takes the marker out, before the folder is put in DIR's place.
  void DropMarker();

  // Removes the folder, everything in it being the build's.
  void Remove();

 private:
  std::string path_;
  int lock_fd_ = -1;
};

// Removes the folders that stopped builds of `dir` left beside it: each
// DIR.new.XXXXXX of this user that no build holds locked and that holds
// the marker, a set, or nothing at all with the mode it was made with. A
// folder found locked is waited for a second, the time a builder being
// started by a build that is gone may hold its lock.
// Another folder of such a name is kept, and a line on it, beginning with
// `prefix`, added to *notes.
void RemoveLeftovers(const std::string& dir, const char* prefix,
                     std::string* notes);

}  // namespace fit

#endif  // FIT_WORK_FOLDER_H_
