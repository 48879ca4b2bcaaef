// The English words of a dictionary line, as the English index keys them.
//
// A line (or piece of a long line) is scanned only when its first byte is
// 0xA1 or above, that is when it begins with a two-byte EUC-JP character,
// and only from its first '/' on, so the headword and reading are never
// read. A NUL ends the line. After lower-casing A-Z, a word is a maximal run
// of the letters a-z; every other byte separates words. A word is indexed
// when it has at least 3 letters and is not in the stop list.
#ifndef GLOSIX_GLOSS_WORDS_H_
#define GLOSIX_GLOSS_WORDS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace glosix {

inline constexpr int kMinWordLetters = 3;
inline constexpr unsigned char kFirstScannedByte = 0xA1;

// The thirteen words that are never indexed, in the order they are tried.
inline constexpr std::string_view kStopList[] = {
    "abbr", "adv", "and", "col", "etc", "for", "giv",
    "hon",  "one", "pol", "qqq", "sur", "the"};

bool IsStopWord(std::string_view word);

// Sum of (position XOR letter) * letter over the letters a-z at the start of
// `word` (positions from 1), modulo `modulus`.
int WordHash(std::string_view word, int modulus);

inline bool IsIndexedWord(std::string_view word) {
  return word.size() >= kMinWordLetters && !IsStopWord(word);
}

// 'A'-'Z' lowered; every other byte unchanged.
inline char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

inline bool IsWordLetter(char c) { return c >= 'a' && c <= 'z'; }

// Cuts one piece into words. Lower-cases the scanned part of the piece into
// `lowered` (at least piece.size() bytes) and calls on_word(word) for every
// word found, indexed or not, with `word` pointing into `lowered`. Returns
// the number of words found.
template <typename OnWord>
int CutGlossWords(std::string_view piece, char* lowered, OnWord&& on_word) {
  std::size_t len = piece.size();
  if (const void* nul = std::memchr(piece.data(), '\0', len)) {
    len = static_cast<std::size_t>(static_cast<const char*>(nul) - piece.data());
  }
  if (len == 0 || static_cast<unsigned char>(piece[0]) < kFirstScannedByte) {
    return 0;
  }
  const void* slash = std::memchr(piece.data(), '/', len);
  if (slash == nullptr) return 0;
  std::size_t i =
      static_cast<std::size_t>(static_cast<const char*>(slash) - piece.data());
  for (std::size_t j = i; j < len; ++j) lowered[j] = LowerAscii(piece[j]);
  int words = 0;
  while (true) {
    while (i < len && !IsWordLetter(lowered[i])) ++i;
    if (i == len) break;
    std::size_t start = i;
    while (i < len && IsWordLetter(lowered[i])) ++i;
    ++words;
    on_word(std::string_view(lowered + start, i - start));
  }
  return words;
}

}  // namespace glosix

#endif  // GLOSIX_GLOSS_WORDS_H_
