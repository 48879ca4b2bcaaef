/*
 * Helpers that move whole files in and out of tests and build dictionaries in EUC-JP. Text passes
 * through iconv in a single call per string, and Dictionary() builds on that to turn UTF-8 lines
 * into sorted EUC-JP ones. Failures are reported to the running test as gtest expectations.
 */
#include "tests/test_files.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_util {

const std::string& Sample() {
  // Never deleted, so the reference stays good until the process ends, static destructors
  // included.
  static const std::string* sample = new std::string(ReadFile(kSamplePath));
  return *sample;
}

std::string Iconv(const std::string& in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << from << " to " << to;
  std::string out(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  const std::size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  // An empty input gives "" as well, so Euc() and Utf8() take "" for a failure only when their
  // input was not empty.
  if (r == static_cast<std::size_t>(-1) || src_left != 0) return "";
  out.resize(out.size() - dst_left);
  return out;
}

std::string Euc(const std::string& utf8) {
  const std::string euc = Iconv(utf8, "EUC-JP", "UTF-8");
  EXPECT_TRUE(utf8.empty() || !euc.empty()) << utf8 << " has no EUC-JP form";
  return euc;
}

std::string Utf8(const std::string& euc) {
  const std::string utf8 = Iconv(euc, "UTF-8", "EUC-JP");
  EXPECT_TRUE(euc.empty() || !utf8.empty()) << "not EUC-JP";
  return utf8;
}

std::string Dictionary(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  // One conversion of them all, line feeds included.
  const std::string converted = Euc(all);
  std::vector<std::string> euc;
  // Each line was given a line feed above, so find() always hits and the last piece ends exactly
  // at the end of the text.
  for (std::size_t at = 0; at < converted.size();) {
    const std::size_t lf = converted.find('\n', at);
    euc.push_back(converted.substr(at, lf + 1 - at));
    at = lf + 1;
  }
  // Sorted after the conversion, because the order must be that of the EUC-JP bytes. std::string
  // compares them as unsigned, so lines starting with ASCII come before Japanese ones.
  std::sort(euc.begin(), euc.end());
  std::string dict;
  for (const std::string& line : euc) dict += line;
  return dict;
}

TempDir::TempDir() {
  std::string name =
      (std::filesystem::temp_directory_path() / "lookix-test.XXXXXX").string();
  // mkdtemp() replaces the X's in `name` itself, so the path is taken from it afterwards.
  EXPECT_NE(::mkdtemp(name.data()), nullptr);
  path_ = name;
}

TempDir::~TempDir() {
  // With an error code the removal reports a failure instead of throwing, which would end the
  // program in a destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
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
  // lstat() does not follow links, so a link whose target is gone still exists here.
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
