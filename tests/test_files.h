// Files in and out of a test: the sample dictionary, and bytes read and
// written whole.
#ifndef TESTS_TEST_FILES_H_
#define TESTS_TEST_FILES_H_

#include <string>
#include <vector>

namespace testing_util {

// The sample dictionary that `make demo` indexes, the one every test that
// needs a dictionary of real shape starts from, and its bytes, read once.
inline const std::string kSamplePath =
    std::string(SOURCE_DIR) + "/data/sample.edict";
const std::string& Sample();

// What iconv makes of `in`, or "" when it cannot convert all of it.
std::string Iconv(const std::string& in, const char* to, const char* from);
// UTF-8 in EUC-JP, and back, by iconv: a conversion the programs do not
// share. A failure fails the test.
std::string Euc(const std::string& utf8);
std::string Utf8(const std::string& euc);

// A dictionary of `lines` (UTF-8, one line each), in EUC-JP, in the order
// of their bytes, as EDICT's lines are.
std::string Dictionary(const std::vector<std::string>& lines);

// A folder of its own under the system's temporary folder, removed with
// all it holds when it goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The bytes of the file at `path`, or empty.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// Names in `dir`, sorted.
std::vector<std::string> ListDir(const std::string& dir);

}  // namespace testing_util

#endif  // TESTS_TEST_FILES_H_
