/*
 * Mismatches are recorded without stopping, so a run with the wrong status still has its console
 * compared and its run files counted.
 */
#include "tests/e2e/build_check.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/e2e/test_util.h"

namespace testing_util {

int ExpectBuildAsModelled(const std::string& program, const std::string& dir,
                          const std::string& index_name, const ModelBuild& want,
                          const std::string& what) {
  const RunResult r = RunProgram(program, {}, dir);
  EXPECT_EQ(r.status, want.status) << what;
  // Compared through a bool so that a mismatch prints at most 2000 bytes, not two whole consoles.
  EXPECT_TRUE(r.out == want.console) << what << ": the console differs:\n"
                                     << r.out.substr(0, 2000);
  if (want.status == 0) {
    EXPECT_TRUE(ReadFile(dir + "/" + index_name) == want.index)
        << what << ": the index differs from the model";
    EXPECT_EQ(ListDir(dir), (std::vector<std::string>{"EDICT", index_name}))
        << what << ": temporary files left behind";
  }
  int runs = 0;
  const std::string spill = "Writting to temporary file: ";
  // Counts the notices in the console, since a successful build leaves no run file to count.
  for (std::size_t at = r.out.find(spill); at != std::string::npos;
       at = r.out.find(spill, at + 1))
    ++runs;
  return runs;
}

}  // namespace testing_util
