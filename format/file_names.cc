/*
 * Fills a number into a printf-style pattern to name a temporary file.
 */
#include "format/file_names.h"

#include "base/status.h"

namespace format {

std::string NumberedName(const char* pattern, int n) {
  return base::Format(pattern, n);
}

}  // namespace format
