/*
 * Looks at what a path is before opening it, so a pipe or device is refused without being opened;
 * NotAFile words the refusal and OpenDictionary returns it as an error, or else maps the file.
 */
#include "fit/input.h"

#include <sys/stat.h>

namespace fit {

std::string NotAFile(const std::string& path, const char* prefix) {
  struct stat st;
  // stat follows links, so a link to a regular file is accepted.
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
  const char* what = S_ISDIR(st.st_mode)    ? "a folder"
                     : S_ISFIFO(st.st_mode) ? "a pipe"
                     : S_ISSOCK(st.st_mode) ? "a socket"
                                            : "a device";
  return base::Format(
      "%s%s: it is %s, not a regular file: a dictionary is read from a file "
      "(what a pipe or a program gives, save to a file first)\n",
      prefix, path.c_str(), what);
}

base::Status OpenDictionary(const std::string& path, const char* prefix,
                            base::MappedFile* file) {
  if (std::string why = NotAFile(path, prefix); !why.empty())
    return base::Status::Error(std::move(why));
  return file->Open(path, prefix);
}

}  // namespace fit
