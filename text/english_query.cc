/*
 * Breaks a typed query into words of the letters a to z and sorts them by whether the English
 * index can hold them. Each character is decoded and folded to its base letter; one without a base
 * letter ends the word being gathered, and the finished word is put to the index's rules. The same
 * folding decides whether a text is Latin at all.
 */
#include "text/english_query.h"

#include <algorithm>

#include "format/gloss_words.h"
#include "text/encoding.h"

namespace lookix {

namespace {

// The base letters of U+00C0 to U+017F, '.' where there is none.
constexpr char kLatinBases[] =
    "aaaaaaaceeeeiiiidnooooo.ouuuuyts"   // U+00C0 to U+00DF
    "aaaaaaaceeeeiiiidnooooo.ouuuuyty"   // U+00E0 to U+00FF
    "aaaaaaccccccccddddeeeeeeeeeegggg"   // U+0100 to U+011F
    "gggghhhhiiiiiiiiiiiijjkkklllllll"   // U+0120 to U+013F
    "lllnnnnnnnnnoooooooorrrrrrssssss"   // U+0140 to U+015F
    "ssttttttuuuuuuuuuuuuwwyyyzzzzzzs";  // U+0160 to U+017F

}  // namespace

// The first rule broken gives the reason. The reasons are string literals, so the pointer stays
// good.
const char* WhyNotIndexed(std::string_view word) {
  if (word.empty() ||
      !std::all_of(word.begin(), word.end(), format::IsWordLetter))
    return "only words of the letters a to z are indexed";
  if (word.size() < format::kMinWordLetters)
    return "words of fewer than 3 letters are not indexed";
  if (format::IsStopWord(word))
    return "it is one of the words that are never indexed";
  return nullptr;
}

char LatinBase(char32_t cp) {
  if (cp >= 'a' && cp <= 'z') return static_cast<char>(cp);
  if (cp >= 'A' && cp <= 'Z') return static_cast<char>(cp - 'A' + 'a');
  if (cp < 0xC0 || cp > 0x17F) return 0;
  // é, U+00E9, is entry 41, 'e'; ×, U+00D7, is entry 23, '.', and gives 0.
  const char base = kLatinBases[cp - 0xC0];
  return base == '.' ? 0 : base;
}

// All of ASCII passes, and so does an empty text; above it a character needs a base letter.
bool IsLatinText(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp;
    const std::size_t len = DecodeUtf8(utf8.substr(i), &cp);
    if (len == 0 || (cp >= 0x80 && LatinBase(cp) == 0)) return false;
    i += len;
  }
  return true;
}

EnglishWords ParseEnglishWords(std::string_view utf8) {
  EnglishWords w;
  std::string word;
  // After two separators in a row `word` is empty, and nothing is added.
  const auto end_word = [&] {
    if (word.empty()) return;
    w.all.push_back(word);
    const char* why = WhyNotIndexed(word);
    if (why == nullptr) {
      if (std::find(w.indexed.begin(), w.indexed.end(), word) ==
          w.indexed.end())
        w.indexed.push_back(word);
    } else if (std::none_of(w.left_out.begin(), w.left_out.end(),
                            [&](const LeftOut& l) { return l.word == word; })) {
      w.left_out.push_back({word, why});
    }
    word.clear();
  };
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(utf8.substr(i), &cp);
    const char letter = len == 0 ? 0 : LatinBase(cp);
    // A byte that is not UTF-8 is stepped over alone and parts words as a blank does.
    i += len == 0 ? 1 : len;
    if (letter != 0) {
      word += letter;
    } else {
      end_word();
    }
  }
  end_word();
  return w;
}

}  // namespace lookix
