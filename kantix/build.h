// The Japanese index builder as a whole: the scan of a dictionary and the
// writing of its index, as KANTIX runs them.
#ifndef KANTIX_BUILD_H_
#define KANTIX_BUILD_H_

#include <cstddef>
#include <string>

#include "store/console.h"
#include "store/status.h"

namespace kantix {

// Builds the index of `dict_path` into `index_path`, with run files and kana
// group files in the current directory; the store spills once its `budget`
// (bytes) is used up. Progress and closing lines go to `console`. A failure
// leaves every file written so far on disk and returns its message.
store::Status BuildJapaneseIndex(const std::string& dict_path,
                                 const std::string& index_path,
                                 std::size_t budget, store::Console& console);

}  // namespace kantix

#endif  // KANTIX_BUILD_H_
