/*
 * Runs the English builder and then the Japanese one from a single request, changing just the
 * output path between them, so both work with the same dictionary and budget.
 */
#include "tests/build_indexes.h"

#include <gtest/gtest.h>

#include "glosix/english_builder.h"
#include "kantix/japanese_builder.h"

namespace testing_util {

void BuildIndexes(const std::string& dictionary, const std::string& english,
                  const std::string& japanese, base::Console& console) {
  builder::BuildRequest request;
  request.dictionary = dictionary;
  request.budget = 1 << 20;
  request.index = english;
  // A failed assertion returns from this function alone: the Japanese index is not built, but the
  // calling test goes on.
  ASSERT_TRUE(glosix::BuildEnglishIndex(request, false, console).ok());
  request.index = japanese;
  ASSERT_TRUE(kantix::BuildJapaneseIndex(request, console).ok());
}

}  // namespace testing_util
