// A fixture for unit tests of code that writes into the current directory:
// each test runs in a fresh directory of its own, removed afterwards, with
// a console whose bytes it can read back.
#ifndef TESTS_SCRATCH_DIR_TEST_H_
#define TESTS_SCRATCH_DIR_TEST_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "base/console.h"

class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    char tmpl[] = "/tmp/edix-unit.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
    console_file_ = std::tmpfile();
    console_ = std::make_unique<base::Console>(fileno(console_file_));
  }
  void TearDown() override {
    console_.reset();
    std::fclose(console_file_);
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  // What the console has printed so far.
  std::string ConsoleBytes() {
    console_->Flush();
    std::string out;
    ::lseek(fileno(console_file_), 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fileno(console_file_), buf, sizeof buf)) > 0) {
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::filesystem::path old_;
  std::string dir_;
  std::FILE* console_file_ = nullptr;
  std::unique_ptr<base::Console> console_;
};

#endif  // TESTS_SCRATCH_DIR_TEST_H_
