// An independent model of the Japanese index: what a dictionary must give,
// in one pass and with a given store budget, down to the console bytes.
#ifndef TESTS_E2E_JAPANESE_MODEL_H_
#define TESTS_E2E_JAPANESE_MODEL_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace japanese_model {

struct KanaRecord {
  std::uint32_t start, end;
  bool operator==(const KanaRecord&) const = default;
};

struct Index {
  std::vector<std::uint32_t> leads;               // 6400
  std::vector<std::vector<std::uint32_t>> lines;  // 6400; 6399 always empty
  std::vector<std::vector<KanaRecord>> kana;      // 100
};

struct Build {
  Index index;
  int runs = 0;
  std::string console;
};

// What KANTIX prints and writes for `dict` with a store of `budget` bytes
// (0 for unlimited), called as `KANTIX <dict_name> <index_name>`.
Build Expect(const std::string& dict, std::size_t budget,
             const std::string& dict_name, const std::string& index_name);

// The bytes of a Japanese index file holding `index`.
std::string IndexBytes(const Index& index);

// The kanji key of a two-byte character, or -1.
int Key(unsigned char b1, unsigned char b2);

}  // namespace japanese_model

#endif  // TESTS_E2E_JAPANESE_MODEL_H_
