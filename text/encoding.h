// Conversions between the UTF-8 of the command line and the terminal and the
// EUC-JP of the dictionary.
#ifndef TEXT_ENCODING_H_
#define TEXT_ENCODING_H_

#include <string>
#include <string_view>

namespace lookix {

// The bytes of the EUC-JP character that begins with `lead`: 3 after the
// 0x8F of the supplementary kanji, 2 for the other bytes from 0x80 up, 1
// for ASCII.
inline std::size_t EucCharLength(unsigned char lead) {
  return lead == 0x8F ? 3 : lead >= 0x80 ? 2 : 1;
}

// The length of the UTF-8 character that begins `s`, with its value in
// *cp; 0 when `s` does not begin with one (overlong forms and surrogates
// are not UTF-8).
std::size_t DecodeUtf8(std::string_view s, char32_t* cp);
bool IsUtf8(std::string_view s);
// Appends the UTF-8 of `cp` to *out.
void AppendUtf8(char32_t cp, std::string* out);

// The conversions use tables made from iconv's mapping at build time:
// nothing is loaded at run time.
//
// False when `utf8` is not UTF-8 or holds a character that EUC-JP lacks;
// *bad is then that character (or the bytes that are not UTF-8).
bool Utf8ToEucJp(std::string_view utf8, std::string* euc, std::string* bad);

// Appends `euc` converted to UTF-8 to *out. Bytes that are not EUC-JP come
// out as U+FFFD, one per byte.
void AppendEucJpAsUtf8(std::string_view euc, std::string* out);
inline std::string EucToUtf8(std::string_view euc) {
  std::string utf8;
  AppendEucJpAsUtf8(euc, &utf8);
  return utf8;
}

}  // namespace lookix

#endif  // TEXT_ENCODING_H_
