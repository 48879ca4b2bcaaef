// An independent model of the English index, written from the rules of the
// format rather than from the program: what a dictionary must give, in one
// pass and with a given store budget, down to the console bytes.
#ifndef TESTS_E2E_ENGLISH_MODEL_H_
#define TESTS_E2E_ENGLISH_MODEL_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace english_model {

struct Piece {
  std::uint32_t offset;
  std::string bytes;
};

// The dictionary cut at line feeds and every 1023 bytes.
std::vector<Piece> Pieces(const std::string& dict);

// The indexed words of one piece, lowered, in order, repeats included.
std::vector<std::string> IndexedWords(const std::string& piece);
// All words of one piece, indexed or not.
int WordCount(const std::string& piece);
int Hash(const std::string& word);

using Lists = std::vector<std::vector<std::uint32_t>>;  // 9999 buckets

struct Build {
  Lists lists;          // the lists of the index file
  int runs = 0;         // run files written
  std::string console;  // standard output
  int status = 0;       // 0, or 1 after "Too many temporary files!"
};

// What GLOSIX prints and writes for `dict` with a store of `budget` bytes
// (0 for unlimited), called as `GLOSIX <dict_name> <index_name> [trace]`.
Build Expect(const std::string& dict, std::size_t budget,
             const std::string& dict_name, const std::string& index_name,
             bool trace = false);

// The lists of a one-pass build, without the console: fast enough for the
// real dictionary.
Lists OnePassLists(const std::string& dict);

// The bytes of an English index file holding `lists`.
std::string IndexBytes(const Lists& lists);

// `lists` with offsets repeated side by side taken out.
Lists WithoutAdjacentRepeats(const Lists& lists);

}  // namespace english_model

#endif  // TESTS_E2E_ENGLISH_MODEL_H_
