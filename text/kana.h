// Kana compared as a reader of Japanese compares them: katakana and
// hiragana alike, and, for romaji, which cannot tell a long vowel's
// spellings apart, a long vowel however it is written.
#ifndef TEXT_KANA_H_
#define TEXT_KANA_H_

#include <string>
#include <string_view>

namespace lookix {

// Kana (EUC-JP) as the kana match compares it: katakana as hiragana, and
// with the loose match every long vowel written as its vowel's kana.
std::string FoldKana(std::string_view euc);
std::string LooseKana(std::string_view euc);

// How the kana text `text` (EUC-JP) stands to `folded`, folded already,
// compared as the kana match compares them.
enum class KanaCompare { kEqual, kBegins, kOther };
KanaCompare CompareKana(std::string_view text, std::string_view folded,
                        bool loose);

}  // namespace lookix

#endif  // TEXT_KANA_H_
