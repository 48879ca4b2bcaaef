// The Japanese index builder as a whole: the scan of a dictionary and the
// writing of its index, as KANTIX runs them.
#ifndef KANTIX_BUILD_H_
#define KANTIX_BUILD_H_

#include <cstddef>
#include <string>

#include "store/console.h"
#include "store/parallel_scan.h"
#include "store/status.h"

namespace kantix {

// Builds the index of `dict_path` into `index_path`, with run files and kana
// group files in the current directory; the store spills once its `budget`
// (bytes) is used up. Progress and closing lines go to `console`. A failure
// leaves every file written so far on disk and returns its message.
//
// With `threads` above 1 the dictionary is scanned in slices of at least
// `least_slice` bytes at once, when that gives what the one-thread scan
// gives: the same files and console bytes. Otherwise (a budget the scan
// would reach, a dictionary that is not a regular file, a kana group file
// that fails) the one-thread scan runs from the start.
store::Status BuildJapaneseIndex(
    const std::string& dict_path, const std::string& index_path,
    std::size_t budget, store::Console& console, int threads = 1,
    std::size_t least_slice = store::kScanChunkBytes);

}  // namespace kantix

#endif  // KANTIX_BUILD_H_
