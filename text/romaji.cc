/*
 * Reads romaji as hiragana in two passes. The first folds the input to lower-case ASCII and spells
 * out marked long vowels; the second goes from left to right, settling ん and the small っ by
 * looking one or two letters ahead and taking everything else from a table of syllables. Any
 * stretch that fits neither makes the whole conversion fail, which is how text that is not romaji
 * is told apart.
 */
#include "text/romaji.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "text/encoding.h"
#include "text/english_query.h"

namespace lookix {

namespace {

// One spelling and the one or two kana, in UTF-8, that it stands for.
struct Syllable {
  std::string_view romaji;
  std::string_view kana;
};

// Longest spellings first where one begins another ("tsu" before "tu").
constexpr Syllable kSyllables[] = {
    // Small kana, typed with x or l.
    {"xtsu", "っ"},
    {"ltsu", "っ"},
    {"xtu", "っ"},
    {"ltu", "っ"},
    {"xya", "ゃ"},
    {"xyu", "ゅ"},
    {"xyo", "ょ"},
    {"lya", "ゃ"},
    {"lyu", "ゅ"},
    {"lyo", "ょ"},
    {"xwa", "ゎ"},
    {"lwa", "ゎ"},
    {"xa", "ぁ"},
    {"xi", "ぃ"},
    {"xu", "ぅ"},
    {"xe", "ぇ"},
    {"xo", "ぉ"},
    {"la", "ぁ"},
    {"li", "ぃ"},
    {"lu", "ぅ"},
    {"le", "ぇ"},
    {"lo", "ぉ"},
    // Three letters.
    {"kya", "きゃ"},
    {"kyu", "きゅ"},
    {"kyo", "きょ"},
    {"gya", "ぎゃ"},
    {"gyu", "ぎゅ"},
    {"gyo", "ぎょ"},
    {"sha", "しゃ"},
    {"shi", "し"},
    {"shu", "しゅ"},
    {"she", "しぇ"},
    {"sho", "しょ"},
    {"sya", "しゃ"},
    {"syu", "しゅ"},
    {"syo", "しょ"},
    {"jya", "じゃ"},
    {"jyu", "じゅ"},
    {"jyo", "じょ"},
    {"zya", "じゃ"},
    {"zyu", "じゅ"},
    {"zyo", "じょ"},
    {"cha", "ちゃ"},
    {"chi", "ち"},
    {"chu", "ちゅ"},
    {"che", "ちぇ"},
    {"cho", "ちょ"},
    {"tya", "ちゃ"},
    {"tyu", "ちゅ"},
    {"tyo", "ちょ"},
    {"cya", "ちゃ"},
    {"cyu", "ちゅ"},
    {"cyo", "ちょ"},
    {"tsu", "つ"},
    {"tsa", "つぁ"},
    {"dya", "ぢゃ"},
    {"dyu", "ぢゅ"},
    {"dyo", "ぢょ"},
    {"nya", "にゃ"},
    {"nyu", "にゅ"},
    {"nyo", "にょ"},
    {"hya", "ひゃ"},
    {"hyu", "ひゅ"},
    {"hyo", "ひょ"},
    {"bya", "びゃ"},
    {"byu", "びゅ"},
    {"byo", "びょ"},
    {"pya", "ぴゃ"},
    {"pyu", "ぴゅ"},
    {"pyo", "ぴょ"},
    {"mya", "みゃ"},
    {"myu", "みゅ"},
    {"myo", "みょ"},
    {"rya", "りゃ"},
    {"ryu", "りゅ"},
    {"ryo", "りょ"},
    // Two letters.
    {"ka", "か"},
    {"ki", "き"},
    {"ku", "く"},
    {"ke", "け"},
    {"ko", "こ"},
    {"ga", "が"},
    {"gi", "ぎ"},
    {"gu", "ぐ"},
    {"ge", "げ"},
    {"go", "ご"},
    {"sa", "さ"},
    {"si", "し"},
    {"su", "す"},
    {"se", "せ"},
    {"so", "そ"},
    {"za", "ざ"},
    {"zi", "じ"},
    {"zu", "ず"},
    {"ze", "ぜ"},
    {"zo", "ぞ"},
    {"ja", "じゃ"},
    {"ji", "じ"},
    {"ju", "じゅ"},
    {"je", "じぇ"},
    {"jo", "じょ"},
    {"ta", "た"},
    {"ti", "ち"},
    {"tu", "つ"},
    {"te", "て"},
    {"to", "と"},
    {"da", "だ"},
    {"di", "ぢ"},
    {"du", "づ"},
    {"de", "で"},
    {"do", "ど"},
    {"na", "な"},
    {"ni", "に"},
    {"nu", "ぬ"},
    {"ne", "ね"},
    {"no", "の"},
    {"ha", "は"},
    {"hi", "ひ"},
    {"hu", "ふ"},
    {"he", "へ"},
    {"ho", "ほ"},
    {"fa", "ふぁ"},
    {"fi", "ふぃ"},
    {"fu", "ふ"},
    {"fe", "ふぇ"},
    {"fo", "ふぉ"},
    {"ba", "ば"},
    {"bi", "び"},
    {"bu", "ぶ"},
    {"be", "べ"},
    {"bo", "ぼ"},
    {"pa", "ぱ"},
    {"pi", "ぴ"},
    {"pu", "ぷ"},
    {"pe", "ぺ"},
    {"po", "ぽ"},
    {"ma", "ま"},
    {"mi", "み"},
    {"mu", "む"},
    {"me", "め"},
    {"mo", "も"},
    {"ya", "や"},
    {"yu", "ゆ"},
    {"yo", "よ"},
    {"ra", "ら"},
    {"ri", "り"},
    {"ru", "る"},
    {"re", "れ"},
    {"ro", "ろ"},
    {"wa", "わ"},
    {"wo", "を"},
    {"va", "ゔぁ"},
    {"vi", "ゔぃ"},
    {"vu", "ゔ"},
    {"ve", "ゔぇ"},
    {"vo", "ゔぉ"},
    // Vowels and the long mark.
    {"a", "あ"},
    {"i", "い"},
    {"u", "う"},
    {"e", "え"},
    {"o", "お"},
    {"-", "ー"},
};

// Expects the lower case that FoldRomaji gives. y is not a vowel here, so the rules for n test for
// it separately.
bool IsVowel(char c) {
  return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o';
}

// `romaji` in lower-case ASCII, each vowel with a macron or a circumflex
// written twice (ō as ou); false when it holds another letter.
bool FoldRomaji(std::string_view romaji, std::string* out) {
  // Only letters are held to the list of long marks: ASCII of any kind, blanks and digits too,
  // passes here and is left for the syllable table to refuse.
  out->clear();
  for (std::size_t i = 0; i < romaji.size();) {
    char32_t cp;
    const std::size_t len = DecodeUtf8(romaji.substr(i), &cp);
    if (len == 0) return false;
    i += len;
    // Below 0x80 the value is within the range that std::tolower accepts.
    if (cp < 0x80) {
      *out += static_cast<char>(std::tolower(static_cast<int>(cp)));
      continue;
    }
    const char base = LatinBase(cp);
    // Macrons, then circumflexes, in both cases. Another accent is refused even where LatinBase
    // knows its letter, as with é. Tōkyō becomes "toukyou".
    static constexpr char32_t kLongMarks[] = {
        0x100, 0x101, 0x112, 0x113, 0x12A, 0x12B, 0x14C, 0x14D, 0x16A, 0x16B,
        0xC2,  0xE2,  0xCA,  0xEA,  0xCE,  0xEE,  0xD4,  0xF4,  0xDB,  0xFB};
    if (std::find(std::begin(kLongMarks), std::end(kLongMarks), cp) ==
        std::end(kLongMarks))
      return false;
    *out += base;
    *out += base == 'o' ? 'u' : base;
  }
  return true;
}

}  // namespace

// Empty input is refused. On failure *hiragana may hold the kana read so far, so callers should go
// by the result alone.
bool RomajiToHiragana(std::string_view romaji, std::string* hiragana) {
  std::string s;
  hiragana->clear();
  if (!FoldRomaji(romaji, &s) || s.empty()) return false;
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    // '\0' stands for the end of the text, which lets the tests below look ahead without a bounds
    // check of their own.
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    if (c == 'n') {
      if (next == '\'') {
        *hiragana += "ん";
        // The apostrophe is used up with the n, so "kin'en" gives きんえん where "kinen" gives きねん.
        i += 2;
        continue;
      }
      const char after = i + 2 < s.size() ? s[i + 2] : '\0';
      if (next == 'n') {
        // "nn" is ん; before a vowel or y the second n begins the next
        // syllable, as in "konnichi".
        *hiragana += "ん";
        // "konnichi" steps over one n and then reads "ni"; stepping over both would leave "ichi"
        // and lose the に. In "konn" both go, for a single ん.
        i += IsVowel(after) || after == 'y' ? 1 : 2;
        continue;
      }
      // An n before a vowel or y gets past this test and goes to the table, as in "na" or "nya".
      if (next == '\0' || (!IsVowel(next) && next != 'y')) {
        *hiragana += "ん";
        ++i;
        continue;
      }
    } else if (c == 'm' && (next == 'b' || next == 'p' || next == 'm')) {
      *hiragana += "ん";
      // Only the m is used up: the b of "shimbun" still has to begin ぶ.
      ++i;
      continue;
    } else if (c >= 'a' && c <= 'z' && !IsVowel(c) &&
               (next == c || (c == 't' && next == 'c' && i + 2 < s.size() &&
                              s[i + 2] == 'h'))) {
      *hiragana += "っ";
      // Only the first consonant is used up: "kitte" leaves "te", and "matcha" leaves "cha", for
      // the table. Doubled n and m do not come here, as the branches above take them.
      ++i;
      continue;
    }
    bool matched = false;
    // The first row that matches wins. Near the end of the text compare() sees fewer letters than
    // the spelling has, and so finds no match.
    for (const Syllable& syl : kSyllables) {
      if (s.compare(i, syl.romaji.size(), syl.romaji) == 0) {
        *hiragana += syl.kana;
        i += syl.romaji.size();
        matched = true;
        break;
      }
    }
    // A blank, a digit or a consonant without its vowel ends here.
    if (!matched) return false;
  }
  return true;
}

}  // namespace lookix
