/*
 * Takes the running program's path from the /proc/self/exe link and keeps it up to its last slash.
 */
#include "base/program_dir.h"

#include <unistd.h>

#include <climits>

namespace base {

std::string ProgramDir() {
  std::string self(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
  if (n <= 0) return "";
  self.resize(static_cast<std::size_t>(n));
  return self.substr(0, self.rfind('/') + 1);
}

}  // namespace base
