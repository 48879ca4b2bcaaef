// The dictionary that fit-dictionary and build-dictionary-set read: a
// regular file, mapped. Anything else (a pipe, a device, a folder) is
// refused at once, never read: /dev/zero has no end, and a pipe no one
// writes would be waited for without one.
#ifndef FIT_INPUT_H_
#define FIT_INPUT_H_

#include <string>

#include "base/mapped_file.h"
#include "base/status.h"

namespace fit {

// Opens the dictionary `path` into *file. Fails with a message that begins
// with `prefix` and names the file, and, for one that is not a regular
// file, what it is and what to do.
base::Status OpenDictionary(const std::string& path, const char* prefix,
                            base::MappedFile* file);

// The same message for `path`, or an empty one when it is a regular file
// (or cannot be looked at: opening it tells why).
std::string NotAFile(const std::string& path, const char* prefix);

}  // namespace fit

#endif  // FIT_INPUT_H_
