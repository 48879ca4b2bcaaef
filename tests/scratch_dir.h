// The one fixture of tests that touch files: each test has a fresh
// directory of its own, removed with everything in it afterwards. A unit
// test of code that writes into the current directory enters it; an
// end-to-end test runs the programs there. A console whose bytes the test
// reads back comes with it.
#ifndef TESTS_SCRATCH_DIR_H_
#define TESTS_SCRATCH_DIR_H_

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/console.h"

class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts over in a new, empty directory (entered, when this one was).
  void Fresh();
  // Makes the directory the current one until the test ends.
  void Enter();

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // What console() has printed so far.
  std::string ConsoleBytes();
  base::Console& console() { return *console_; }

  std::string dir_;

 private:
  std::filesystem::path entered_from_;  // empty: not entered
  std::FILE* console_file_ = nullptr;
  std::unique_ptr<base::Console> console_;
};

// A ScratchDirTest that is in its directory from the start.
class InScratchDirTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    Enter();
  }
};

#endif  // TESTS_SCRATCH_DIR_H_
