// The English words of a dictionary line, as the English index keys them.
//
// A line (or piece of a long line) is scanned only when its first byte is
// 0xA1 or above, that is when it begins with a two-byte EUC-JP character,
// and only from its first '/' on, so the headword and reading are never
// read. A NUL ends the line. After lower-casing A-Z, a word is a maximal run
// of the letters a-z; every other byte separates words. A word is indexed
// when it has at least 3 letters and is not in the stop list.
#ifndef FORMAT_GLOSS_WORDS_H_
#define FORMAT_GLOSS_WORDS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "format/edict_line.h"
#include "format/english_index.h"

namespace format {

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

// What the letter `c` at `position` (from 1) adds to a word's hash sum.
inline std::int32_t HashStep(std::int32_t position, std::int32_t c) {
  return (position ^ c) * c;
}

// The bucket of a word of the English index, from the sum that
// CutGlossWords gives.
inline int EnglishBucket(std::int32_t sum) { return sum % kEnglishBuckets; }

inline bool IsIndexedWord(std::string_view word) {
  // Every stop word has 3 or 4 letters.
  return word.size() >= kMinWordLetters &&
         (word.size() > 4 || !IsStopWord(word));
}

// For every byte, the letter a-z it stands for after lower-casing, or 0.
struct LetterTable {
  char letter[256];
  constexpr LetterTable() : letter() {
    for (int c = 'a'; c <= 'z'; ++c) letter[c] = static_cast<char>(c);
    for (int c = 'A'; c <= 'Z'; ++c)
      letter[c] = static_cast<char>(c - 'A' + 'a');
  }
};
inline constexpr LetterTable kLetters;

inline bool IsWordLetter(char c) { return c >= 'a' && c <= 'z'; }

// Where `text` holds `word` (lower case, letters a-z) as one of the words
// CutGlossWords cuts from it, from `from` on: the first maximal run of
// letters equal to the word in any case; npos when none is. Cheaper than
// cutting the text: nothing is written or hashed.
inline std::size_t FindWord(std::string_view text, std::string_view word,
                            std::size_t from = 0) {
  if (word.empty()) return std::string_view::npos;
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
  // The second letter too, of a longer word: the bytes where the first two
  // letters stand, one after the other, seven places at a time.
  const unsigned char second =
      word.size() > 1 ? static_cast<unsigned char>(word[1]) : 0;
  const std::uint64_t lower2 = kOnes * second;
  const std::uint64_t upper2 = kOnes * static_cast<unsigned char>(second - 32);
  // The top bit of each byte that is zero, and of none that is not (bytes
  // above a zero may be marked too, which only costs a closer look).
  const auto zero_byte = [](std::uint64_t v) {
    return (v - kOnes) & ~v & kTops;
  };
  const auto either = [&](std::uint64_t v, std::uint64_t a, std::uint64_t b) {
    return zero_byte(v ^ a) | zero_byte(v ^ b);
  };
  for (std::size_t i = from; i + word.size() <= len; ++i) {
    std::uint64_t eight;
    if (second != 0) {
      while (i + 8 <= len && (std::memcpy(&eight, p + i, 8),
                              (either(eight, lower, upper) &
                               (either(eight, lower2, upper2) >> 8)) == 0))
        i += 7;
    } else {
      while (i + 8 <= len &&
             (std::memcpy(&eight, p + i, 8), either(eight, lower, upper) == 0))
        i += 8;
    }
    if (i + word.size() > len) break;
    if (letter[p[i]] != first || (i > 0 && letter[p[i - 1]] != 0)) continue;
    std::size_t k = 1;
    while (k < word.size() && letter[p[i + k]] == word[k]) ++k;
    if (k == word.size() && (i + k == len || letter[p[i + k]] == 0)) return i;
  }
  return std::string_view::npos;
}

inline bool HoldsWord(std::string_view text, std::string_view word) {
  return FindWord(text, word) != std::string_view::npos;
}

// Cuts one piece into words and calls on_word(word, sum) for every word
// found, indexed or not: `word` is the lower-cased word, written into
// `lowered` (room for the piece's bytes), `sum` the sum of WordHash before
// the modulo (which the caller takes with a constant, far cheaper than a
// division by a variable). Returns the number of words found.
// The bytes of a piece that are cut into words: from its first '/' up to a
// NUL or its end; none unless the piece begins with a byte of 0xA1 or above.
inline std::string_view GlossBytes(std::string_view piece) {
  if (piece.empty() || static_cast<unsigned char>(piece[0]) < kFirstScannedByte)
    return {};
  if (const void* nul = std::memchr(piece.data(), '\0', piece.size())) {
    piece = piece.substr(0, static_cast<std::size_t>(
                                static_cast<const char*>(nul) - piece.data()));
  }
  const std::size_t slash = piece.find(kGlossSeparator);
  return slash == std::string_view::npos ? std::string_view()
                                         : piece.substr(slash);
}

// Inlined into each scan loop, which calls it for every piece.
template <typename OnWord>
[[gnu::always_inline]] inline int CutGlossWords(std::string_view piece,
                                                char* lowered,
                                                OnWord&& on_word) {
  const std::string_view gloss = GlossBytes(piece);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(gloss.data());
  const std::size_t len = gloss.size();
  std::size_t i = 0;
  int words = 0;
  while (i < len) {
    char c = kLetters.letter[p[i]];
    if (c == 0) {
      ++i;
      continue;
    }
    // The hash fits in 32 bits: a word of 1023 letters sums below 2^27.
    std::int32_t sum = 0;
    std::int32_t position = 0;
    char* word = lowered + i;
    do {
      lowered[i] = c;
      ++position;
      sum += HashStep(position, c);
      ++i;
    } while (i < len && (c = kLetters.letter[p[i]]) != 0);
    ++words;
    on_word(std::string_view(word, static_cast<std::size_t>(position)), sum);
  }
  return words;
}

}  // namespace format

#endif  // FORMAT_GLOSS_WORDS_H_
