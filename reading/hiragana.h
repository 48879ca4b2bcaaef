// Kana in UTF-8 as readings are written over a text: in hiragana.
#ifndef READING_HIRAGANA_H_
#define READING_HIRAGANA_H_

#include <string>
#include <string_view>

namespace lookix {

// `utf8` with its katakana as hiragana (ネコ ねこ); the long mark, ヴ and
// everything else as they stand.
std::string ToHiragana(std::string_view utf8);

// Whether the UTF-8 text holds a kanji (or 々, which repeats one).
bool HoldsKanji(std::string_view utf8);

}  // namespace lookix

#endif  // READING_HIRAGANA_H_
