// Whole numbers as a person writes them in an option, a setting or a
// request: decimal digits alone, no sign, no blank.
#ifndef BASE_NUMBER_H_
#define BASE_NUMBER_H_

#include <string_view>

namespace base {

// The number that all of `text` is, in *n, when it lies from `low` to
// `high`; false, *n unchanged, otherwise.
bool ParseNumber(std::string_view text, long low, long high, long* n);

}  // namespace base

#endif  // BASE_NUMBER_H_
