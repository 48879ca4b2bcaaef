#include "tests/test_files.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_util {

const std::string& Sample() {
  static const std::string* sample = new std::string(ReadFile(kSamplePath));
  return *sample;
}

std::string Dictionary(const std::vector<std::string>& lines) {
  std::vector<std::string> euc;
  for (const std::string& line : lines) {
    iconv_t cd = iconv_open("EUC-JP", "UTF-8");
    std::string out(line.size() * 2 + 2, '\0');
    char* src = const_cast<char*>(line.data());
    std::size_t src_left = line.size();
    char* dst = out.data();
    std::size_t dst_left = out.size();
    EXPECT_NE(iconv(cd, &src, &src_left, &dst, &dst_left),
              static_cast<std::size_t>(-1))
        << line;
    iconv_close(cd);
    out.resize(out.size() - dst_left);
    euc.push_back(out + "\n");
  }
  std::sort(euc.begin(), euc.end());
  std::string dict;
  for (const std::string& line : euc) dict += line;
  return dict;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testing_util
