// make_euc_table OUT: writes the EUC-JP <-> Unicode tables of the reader as
// C++ source, from the mapping of the system's iconv. The build runs it, so
// that the programs convert without loading anything at run time.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The one Unicode character that `in` converts to, or 0.
std::uint32_t ToUnicode(iconv_t cd, const std::string& in) {
  std::uint32_t out[4] = {};
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char* dst = reinterpret_cast<char*>(out);
  std::size_t dst_left = sizeof out;
  std::size_t r = ::iconv(cd, &src, &src_left, &dst, &dst_left);
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (r == static_cast<std::size_t>(-1) || src_left != 0) return 0;
  if (sizeof out - dst_left != 4) return 0;  // none, or more than one
  return out[0];
}

// The EUC-JP bytes of `cp` as a number (b1 b2 or b1 b2 b3), or 0.
std::uint32_t ToEuc(iconv_t cd, std::uint32_t cp) {
  char out[8];
  char* src = reinterpret_cast<char*>(&cp);
  std::size_t src_left = 4;
  char* dst = out;
  std::size_t dst_left = sizeof out;
  std::size_t r = ::iconv(cd, &src, &src_left, &dst, &dst_left);
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::size_t n = sizeof out - dst_left;
  if (r == static_cast<std::size_t>(-1) || n < 2 || n > 3) return 0;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < n; ++i)
    v = v << 8 | static_cast<unsigned char>(out[i]);
  return v;
}

void PutArray(std::FILE* f, const char* name,
              const std::vector<std::uint32_t>& v) {
  std::fprintf(f, "inline constexpr char32_t %s[%zu] = {", name, v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::fprintf(f, "%s0x%X,", i % 12 == 0 ? "\n   " : " ", v[i]);
  }
  std::fprintf(f, "\n};\n\n");
}

}  // namespace

// iconv's mapping of every EUC-JP code to its character, and back.
struct Tables {
  std::vector<std::uint32_t> two = std::vector<std::uint32_t>(94 * 94);
  std::vector<std::uint32_t> half = std::vector<std::uint32_t>(63);
  std::vector<std::uint32_t> three = std::vector<std::uint32_t>(94 * 94);
  std::map<std::uint32_t, std::uint32_t> back;
  std::size_t found = 0;  // codes with a character
};

void ReadTables(iconv_t from_euc, iconv_t to_euc, Tables* t) {
  for (int r = 0; r < 94; ++r) {
    for (int c = 0; c < 94; ++c) {
      std::string b2 = {static_cast<char>(0xA1 + r),
                        static_cast<char>(0xA1 + c)};
      std::string b3 = "\x8F" + b2;
      t->found += (t->two[r * 94 + c] = ToUnicode(from_euc, b2)) != 0;
      t->found += (t->three[r * 94 + c] = ToUnicode(from_euc, b3)) != 0;
    }
  }
  for (int c = 0; c < 63; ++c) {
    std::string b = {'\x8E', static_cast<char>(0xA1 + c)};
    t->found += (t->half[c] = ToUnicode(from_euc, b)) != 0;
  }
  // The other way, exactly as iconv takes each character of the plane.
  for (std::uint32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    if (std::uint32_t euc = ToEuc(to_euc, cp)) t->back[cp] = euc;
  }
}

// False when the file cannot be written.
bool WriteTables(const Tables& t, std::FILE* f) {
  std::fprintf(f,
               "// Made at build time by tools/make_euc_table from iconv's "
               "EUC-JP mapping.\n"
               "// 0 where a code has no character.\n\n"
               "namespace lookix::euc_table {\n\n");
  PutArray(f, "kTwoByte", t.two);      // 0xA1-0xFE 0xA1-0xFE
  PutArray(f, "kHalfKana", t.half);    // 0x8E 0xA1-0xDF
  PutArray(f, "kThreeByte", t.three);  // 0x8F 0xA1-0xFE 0xA1-0xFE
  std::vector<std::uint32_t> cps, eucs;
  for (const auto& [cp, euc] : t.back) {
    cps.push_back(cp);
    eucs.push_back(euc);
  }
  // Sorted by character, for a binary search.
  PutArray(f, "kUnicode", cps);
  PutArray(f, "kUnicodeEuc", eucs);
  std::fprintf(f, "}  // namespace lookix::euc_table\n");
  return std::fclose(f) == 0;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_euc_table OUT\n");
    return 2;
  }
  iconv_t from_euc = ::iconv_open("UTF-32LE", "EUC-JP");
  iconv_t to_euc = ::iconv_open("EUC-JP", "UTF-32LE");
  if (from_euc == reinterpret_cast<iconv_t>(-1) ||
      to_euc == reinterpret_cast<iconv_t>(-1)) {
    std::perror("make_euc_table: iconv_open EUC-JP");
    return 1;
  }
  Tables tables;
  ReadTables(from_euc, to_euc, &tables);
  ::iconv_close(from_euc);
  ::iconv_close(to_euc);
  if (tables.found < 10000 || tables.back.size() < 10000) {
    std::fprintf(stderr, "make_euc_table: iconv's EUC-JP has only %zu codes\n",
                 tables.found);
    return 1;
  }
  std::FILE* f = std::fopen(argv[1], "w");
  if (f == nullptr || !WriteTables(tables, f)) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
