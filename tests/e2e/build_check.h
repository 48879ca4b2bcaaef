// The one check of a builder against its model: the program run on a
// dictionary as a user runs it, and what it prints and leaves compared with
// what the model of its format works out.
#ifndef TESTS_E2E_BUILD_CHECK_H_
#define TESTS_E2E_BUILD_CHECK_H_

#include <string>

namespace testing_util {

// What a build must give.
struct ModelBuild {
  int status = 0;
  std::string console;
  std::string index;  // the bytes of the index file, when status is 0
};

// Runs `program` without arguments in `dir`, which holds the dictionary
// EDICT, and checks its exit status, its console bytes and, when it
// succeeded, the index file `index_name` and that nothing but EDICT and the
// index is left. Returns the number of run files the program says it
// wrote.
int ExpectBuildAsModelled(const std::string& program, const std::string& dir,
                          const std::string& index_name, const ModelBuild& want,
                          const std::string& what);

}  // namespace testing_util

#endif  // TESTS_E2E_BUILD_CHECK_H_
