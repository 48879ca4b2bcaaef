// A set's folder as build-dictionary-set makes it, told from any other
// folder, so that a build replaces or removes only what a build made.
//
// A set's folder holds its SET and nothing but the set's own entries:
//
//   SET                         lines "KIND SOURCE KIND/1 KIND/2 ...", as
//                               build-dictionary-set writes them ('#' lines
//                               and blank lines aside)
//   KIND/N/                     a part SET names, holding no more than
//                               EDICT, GLOSIX.DIC and KANTIX.DIC, as files
//   EDICT, GLOSIX.DIC,          links to words/1/EDICT, ... for MOJIKA
//   KANTIX.DIC
//
// Anything else (a dotfile, a folder SET does not name, a file in a part
// beside its three, a link to elsewhere, a SET of other lines) is foreign:
// the folder is then no set a build made, and nothing in it is ours.
#ifndef FIT_SET_FOLDER_H_
#define FIT_SET_FOLDER_H_

#include <string>
#include <vector>

#include "base/status.h"

namespace fit {

struct FolderLook {
  enum class What {
    kAbsent,     // nothing of that name
    kEmpty,      // a folder with nothing in it
    kOwnSet,     // a set's folder, as above
    kForeign,    // a folder that holds anything else
    kNotFolder,  // a file, a link or a device
  };
  What what = What::kAbsent;
  // For kForeign, the entries not the set's, by name, relative to the
  // folder, a folder's ending in '/' (its own entries are not looked into).
  std::vector<std::string> foreign;
};

// What `dir` is. Fails, naming it, when it cannot be read.
base::Status LookAt(const std::string& dir, FolderLook* look,
                    const char* prefix);

// "a, b, c (and 4 more)": the first few foreign entries, for a message.
std::string FewOf(const std::vector<std::string>& foreign);

// Removes the set in `dir` (or `dir` when empty), entry by entry, only the
// names a set's own entries have; a folder that holds anything else then
// is kept, with that in it, and the folder made private (0700) first.
// Whether `dir` is gone.
bool RemoveOwnSet(const std::string& dir);

}  // namespace fit

#endif  // FIT_SET_FOLDER_H_
