// Both index files of a dictionary, built in the test's process as the
// builders build them, for the tests of what reads them.
#ifndef TESTS_BUILD_INDEXES_H_
#define TESTS_BUILD_INDEXES_H_

#include <string>

#include "base/console.h"

namespace testing_util {

// Builds `english` and `japanese` from `dictionary`; a failure fails the
// test.
void BuildIndexes(const std::string& dictionary, const std::string& english,
                  const std::string& japanese, base::Console& console);

}  // namespace testing_util

#endif  // TESTS_BUILD_INDEXES_H_
