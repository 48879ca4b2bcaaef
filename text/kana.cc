#include "text/kana.h"

#include <algorithm>

#include "text/encoding.h"

namespace lookix {

namespace {

// The vowel of the hiragana of EUC-JP cell 0xA4 b2 (0xA1 to 0xF3): 'a',
// 'i', 'u', 'e', 'o', or 0 (っ, ん).
char HiraganaVowel(unsigned char b2) {
  static constexpr char kVowels[] =
      "aaiiuueeoo"       // ぁ to お
      "aaiiuueeoo"       // か to ご
      "aaiiuueeoo"       // さ to ぞ
      "aaii.uueeoo"      // た to ど
      "aiueo"            // な to の
      "aaaiiiuuueeeooo"  // は to ぽ
      "aiueo"            // ま to も
      "aauuoo"           // ゃ to よ
      "aiueo"            // ら to ろ
      "aaieo.";          // ゎ to ん
  if (b2 < 0xA1 || b2 > 0xF3) return 0;
  const char v = kVowels[b2 - 0xA1];
  return v == '.' ? 0 : v;
}

// The hiragana of each vowel.
unsigned char VowelKana(char vowel) {
  switch (vowel) {
    case 'a':
      return 0xA2;
    case 'i':
      return 0xA4;
    case 'u':
      return 0xA6;
    case 'e':
      return 0xA8;
    default:
      return 0xAA;
  }
}

// Whether the hiragana of EUC-JP cell 0xA4 b2 is a plain vowel (あ, い, う,
// え, お) that lengthens the vowel `vowel` of the kana before it: the same
// vowel again, or う after an o.
bool Lengthens(unsigned char b2, char vowel) {
  if (vowel == 0) return false;
  if (b2 == 0xA6 && vowel == 'o') return true;  // う
  return b2 == VowelKana(vowel);
}

// Calls put(bytes) for each character of `euc` as the kana match compares
// it, until put returns false: katakana as the hiragana of its cell. With
// `loose`, as romaji reads kana, which cannot tell a vowel's length: a
// long vowel (ー, or the vowel again after a kana of that vowel, or う
// after an o) is left out, so that こう, こお, こー and こ compare alike;
// and は at the end of a text of several kana is read わ, as the は of
// greetings is said (こんにちは, konnichiwa).
// With kLengths, a long vowel is put as ー instead of left out: こう,
// こお and こー still compare alike, but no longer like こ.
template <typename Put>
void ForEachFolded(std::string_view euc, KanaFold fold, Put&& put) {
  const bool loose = fold != KanaFold::kStrict;
  char vowel = 0;  // of the kana put last
  for (std::size_t i = 0; i < euc.size();) {
    const auto b1 = static_cast<unsigned char>(euc[i]);
    const std::size_t len = std::min(EucCharLength(b1), euc.size() - i);
    char c[2] = {euc[i], len == 2 ? euc[i + 1] : '\0'};
    if (len == 2) {
      const auto b2 = static_cast<unsigned char>(c[1]);
      if (b1 == 0xA5) c[0] = static_cast<char>(0xA4);
      const bool hiragana = static_cast<unsigned char>(c[0]) == 0xA4;
      const bool long_mark = b1 == 0xA1 && b2 == 0xBC;  // ー
      if (loose && vowel != 0 &&
          (long_mark || (hiragana && Lengthens(b2, vowel)))) {
        i += len;
        if (fold == KanaFold::kLengths && !put("\xa1\xbc")) return;
        continue;
      }
      if (fold == KanaFold::kLoose && hiragana && b2 == 0xCF && i > 0 &&
          i + len == euc.size())
        c[1] = static_cast<char>(0xEF);  // は: わ
      vowel = hiragana ? HiraganaVowel(b2) : 0;
      if (!put(std::string_view(c, 2))) return;
    } else {
      vowel = 0;
      if (!put(euc.substr(i, len))) return;
    }
    i += len;
  }
}

std::string Folded(std::string_view euc, KanaFold fold) {
  std::string out;
  out.reserve(euc.size());
  ForEachFolded(euc, fold, [&](std::string_view c) {
    out += c;
    return true;
  });
  return out;
}

}  // namespace

std::string FoldKana(std::string_view euc) {
  return Folded(euc, KanaFold::kStrict);
}
std::string LooseKana(std::string_view euc) {
  return Folded(euc, KanaFold::kLoose);
}
std::string LengthKana(std::string_view euc) {
  return Folded(euc, KanaFold::kLengths);
}

KanaCompare CompareKana(std::string_view text, std::string_view folded,
                        bool loose) {
  return CompareKana(text, folded,
                     loose ? KanaFold::kLoose : KanaFold::kStrict);
}

KanaCompare CompareKana(std::string_view text, std::string_view folded,
                        KanaFold fold) {
  std::size_t at = 0;
  bool differs = false, longer = false;
  ForEachFolded(text, fold, [&](std::string_view c) {
    if (at >= folded.size()) {
      longer = true;
      return false;
    }
    if (folded.compare(at, c.size(), c) != 0) {
      differs = true;
      return false;
    }
    at += c.size();
    return true;
  });
  if (differs || at < folded.size()) return KanaCompare::kOther;
  return longer ? KanaCompare::kBegins : KanaCompare::kEqual;
}

}  // namespace lookix
