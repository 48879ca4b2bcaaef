// Files and folders written whole or not at all: made under a new name
// beside the one asked for and renamed to it once complete, so that a
// reader finds the old one or all of the new, and a failure leaves
// nothing behind.
#ifndef FIT_WRITE_WHOLE_H_
#define FIT_WRITE_WHOLE_H_

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "fit/parts.h"

namespace fit {

// The process's umask, left as it is: what a file or folder made for every
// user leaves out of its mode.
mode_t CurrentUmask();

// Writes `pieces`, one after the other, as the file `path`, readable by
// all as a file made by any program would be. A device or a pipe
// (/dev/stdout, say) is written straight, there being nothing to rename
// over it. Messages begin with `prefix`.
base::Status WriteWhole(const std::string& path,
                        const std::vector<std::string_view>& pieces,
                        const char* prefix);

// Writes `parts` as dir/1/EDICT, dir/2/EDICT, ...; `dir` must not be there
// yet.
base::Status WriteParts(const std::string& dir, const std::vector<Part>& parts,
                        const char* prefix);

}  // namespace fit

#endif  // FIT_WRITE_WHOLE_H_
