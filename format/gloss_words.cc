#include "format/gloss_words.h"

#include <cstdint>
#include <cstring>

namespace format {

bool IsStopWord(std::string_view word) {
  for (std::string_view stop : kStopList) {
    if (word == stop) return true;
  }
  return false;
}

int WordHash(std::string_view word, int modulus) {
  std::int32_t sum = 0;
  std::int32_t position = 1;
  for (char ch : word) {
    if (!IsWordLetter(ch)) break;
    std::int32_t c = static_cast<unsigned char>(ch);
    sum += HashStep(position, c);
    ++position;
  }
  return sum % modulus;
}

bool HoldsWord(std::string_view text, std::string_view word) {
  if (word.empty()) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t len = text.size();
  const auto& letter = kLetters.letter;
  const char first = word[0];
  // Eight bytes at a time where neither case of the first letter stands:
  // each test sets the top bit of a byte that is the letter.
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kTops = 0x8080808080808080ull;
  const std::uint64_t lower = kOnes * static_cast<unsigned char>(first);
  const std::uint64_t upper = kOnes * static_cast<unsigned char>(first - 32);
  const auto zero_byte = [](std::uint64_t v) {
    return (v - kOnes) & ~v & kTops;
  };
  for (std::size_t i = 0; i + word.size() <= len; ++i) {
    std::uint64_t eight;
    while (i + 8 <= len &&
           (std::memcpy(&eight, p + i, 8),
            (zero_byte(eight ^ lower) | zero_byte(eight ^ upper)) == 0))
      i += 8;
    if (i + word.size() > len) break;
    if (letter[p[i]] != first || (i > 0 && letter[p[i - 1]] != 0)) continue;
    std::size_t k = 1;
    while (k < word.size() && letter[p[i + k]] == word[k]) ++k;
    if (k == word.size() && (i + k == len || letter[p[i + k]] == 0))
      return true;
  }
  return false;
}

}  // namespace format
