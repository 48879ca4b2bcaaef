/*
 * Matches words against the stop list and hashes them to bucket numbers.
 */
#include "format/gloss_words.h"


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
    // For "ab" the sum is (1^97)*97 + (2^98)*98 = 18720.
    sum += HashStep(position, c);
    ++position;
  }
  return sum % modulus;
}

}  // namespace format
