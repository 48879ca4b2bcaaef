// Kana compared as a reader of Japanese compares them: katakana and
// hiragana alike, and, for romaji, which learners type with long vowels
// written short as often as not, loosely: a vowel long or short, however
// a long one is written (gakko, gakkou, gakkō: がっこう; tokyo: とうきょう;
// koohii, kohi: コーヒー), and は at the end of a word read わ (konnichiwa:
// こんにちは).
#ifndef TEXT_KANA_H_
#define TEXT_KANA_H_

#include <string>
#include <string_view>

namespace lookix {

// Kana (EUC-JP) as the kana match compares it: katakana as hiragana, and
// with the loose match every long vowel left out (ー; the vowel again after
// a kana of that vowel; う after an o) and a final は after another kana
// written わ.
std::string FoldKana(std::string_view euc);
std::string LooseKana(std::string_view euc);
// Kana with each long vowel, however written, as ー: the lengths a text
// has, with the notation of them aside (とうきょう and トーキョー alike).
std::string LengthKana(std::string_view euc);

enum class KanaFold {
  kStrict,   // FoldKana
  kLengths,  // LengthKana
  kLoose,    // LooseKana
};

// How the kana text `text` (EUC-JP) stands to `folded`, folded already,
// compared as the kana match compares them.
enum class KanaCompare { kEqual, kBegins, kOther };
KanaCompare CompareKana(std::string_view text, std::string_view folded,
                        bool loose);
KanaCompare CompareKana(std::string_view text, std::string_view folded,
                        KanaFold fold);

}  // namespace lookix

#endif  // TEXT_KANA_H_
