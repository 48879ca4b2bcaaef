// Romaji, as people type Japanese on an ASCII keyboard, read as hiragana.
//
// Hepburn and Kunrei spellings both (shi/si, chi/ti, tsu/tu, fu/hu, ji/zi,
// sha/sya, cha/tya, ja/zya/jya, ...), a doubled consonant as a small tsu
// (kk, ss, tt, pp, and tch), n as ん before a consonant, at the end, and as
// n' or nn, m as ん before b, p and m (shimbun), long vowels as typed or
// with a macron or a circumflex (kōhī, Tōkyō, ô), and "-" as ー. Letters
// may be of either case.
#ifndef TEXT_ROMAJI_H_
#define TEXT_ROMAJI_H_

#include <string>
#include <string_view>

namespace lookix {

// The hiragana (UTF-8) of `romaji`, when all of it reads as romaji; else
// false.
bool RomajiToHiragana(std::string_view romaji, std::string* hiragana);

}  // namespace lookix

#endif  // TEXT_ROMAJI_H_
