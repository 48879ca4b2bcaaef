// Helpers of the end-to-end tests: a temporary directory per test, files in
// and out of it, and a program run there as a user runs it.
#ifndef TESTS_E2E_TEST_UTIL_H_
#define TESTS_E2E_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/scratch_dir.h"
#include "tests/test_files.h"

namespace testing_util {

// The programs under test, as the build made them.
inline const std::string kGlosix = GLOSIX_BIN;
inline const std::string kKantix = KANTIX_BIN;
inline const std::string kLookix = LOOKIX_BIN;
inline const std::string kFit = FIT_BIN;
// The variant of builder `program` ("GLOSIX" or "KANTIX") whose store
// holds `budget` bytes, which the build makes for the tests.
std::string Variant(const std::string& program, int budget);

struct RunResult {
  int status = -1;  // exit status, or -1 when killed by a signal
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
};

struct RunOptions {
  std::string input;              // standard input
  long file_size_limit = -1;      // RLIMIT_FSIZE in bytes, SIGXFSZ ignored
  bool file_size_signal = false;  // SIGXFSZ left as a shell leaves it
  // When set, writes standard input in its own time instead of `input`,
  // through `write_all(bytes)`, and returns when done.
  std::function<void(const std::function<void(const std::string&)>& write_all)>
      feed;
};

// In a child process: runs the program `words` name, with the rest of
// `words` as its arguments; exit status 127 when it cannot.
[[noreturn]] void ExecProgram(std::vector<std::string> words);

// Runs `program` with `args` in directory `dir`.
RunResult RunProgram(const std::string& program,
                     const std::vector<std::string>& args,
                     const std::string& dir, const RunOptions& options = {});

// Runs `program` with `args` in `dir`, its standard output a terminal of
// its own that passes bytes as they are written, with `env` ("NAME=value",
// or "NAME" alone to unset it) changed; standard error as RunProgram's.
// With `columns`, the terminal says it is that wide; else it says no
// width.
RunResult RunOnTerminal(const std::string& program,
                        const std::vector<std::string>& args,
                        const std::string& dir,
                        const std::vector<std::string>& env = {},
                        unsigned short columns = 0);

// A run that must fail: exit status 1, standard output ending with the
// message, and exactly `files_after` left in the directory.
struct FailureCase {
  const char* name;
  std::string program;
  std::vector<std::string> args;
  std::function<void(const std::string& dir)> setup;  // fills the directory
  std::string out_ends_with;
  std::vector<std::string> files_after;
};

// The scratch directory of a test that runs the programs in it.
class ProgramTest : public ScratchDirTest {
 protected:
  // Each case in a directory of its own.
  void ExpectFailures(const std::vector<FailureCase>& cases);
  // `dict` as the EDICT of the test's directory, and its two index files.
  void Build(const std::string& dict);
};

// The bytes of a little-endian 32-bit or 24-bit value.
std::string Le32(std::uint32_t v);
std::string Le24(std::uint32_t v);
std::uint32_t Entry32(const std::string& file, std::size_t index);

// The longest prefix of the real dictionary that ends at a line feed and is
// below 16 MiB, made once per test binary; empty when the dictionary is not
// installed.
const std::string& RealDictionaryPrefix();

// The real dictionary fitted to 16 MiB as fit-dictionary fits it, made once
// per test binary; empty when the dictionary is not installed.
const std::string& RealDictionaryFitted();

// Whether `text` holds (or, whole, is) a match of the POSIX extended
// regular expression `pattern`; the first group's text in *group when asked.
// POSIX's matcher, not <regex>: GCC's optimiser warns inside <regex> under the
// sanitizers, and these patterns need nothing more.
bool FindPattern(const std::string& text, const std::string& pattern,
                 std::string* group = nullptr, bool ignore_case = false);
bool WholeMatch(const std::string& text, const std::string& pattern);

}  // namespace testing_util

#endif  // TESTS_E2E_TEST_UTIL_H_
