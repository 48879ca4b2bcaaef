// The English index builder as a whole: the scan of a dictionary and the
// writing of its index, as GLOSIX runs them.
#ifndef GLOSIX_BUILD_H_
#define GLOSIX_BUILD_H_

#include <cstddef>
#include <string>

#include "store/console.h"
#include "store/parallel_scan.h"
#include "store/status.h"

namespace glosix {

// Builds the index of `dict_path` into `index_path`, with run files in the
// current directory when the store's `budget` (bytes) is used up; progress
// and closing lines go to `console`. `trace` prints a line for every add to
// a bucket of more than 400 bytes. A failure leaves every file written so
// far on disk and returns its message.
//
// With `threads` above 1 the dictionary is scanned in slices of at least
// `least_slice` bytes at once, when that gives what the one-thread scan
// gives: the same files and console bytes. Otherwise (a budget the scan
// would reach, the trace, a dictionary that is not a regular file) the
// one-thread scan runs.
store::Status BuildEnglishIndex(
    const std::string& dict_path, const std::string& index_path, bool trace,
    std::size_t budget, store::Console& console, int threads = 1,
    std::size_t least_slice = store::kScanChunkBytes);

}  // namespace glosix

#endif  // GLOSIX_BUILD_H_
