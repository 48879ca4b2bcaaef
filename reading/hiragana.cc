#include "reading/hiragana.h"

#include "text/encoding.h"

namespace lookix {

std::string ToHiragana(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const std::size_t n = DecodeUtf8(utf8.substr(i), &cp);
    if (n == 0) {  // not UTF-8: the byte as it stands
      out.push_back(utf8[i++]);
      continue;
    }
    // ァ to ヶ, less ヴ ヵ ヶ, which hiragana writes rarely or not at all.
    if (cp >= 0x30A1 && cp <= 0x30F3) {
      AppendUtf8(cp - 0x60, &out);
    } else {
      out.append(utf8.substr(i, n));
    }
    i += n;
  }
  return out;
}

bool HoldsKanji(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const std::size_t n = DecodeUtf8(utf8.substr(i), &cp);
    if (n == 0) return false;
    if ((cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
        (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0x20000 && cp <= 0x2FFFF) ||
        cp == 0x3005)
      return true;
    i += n;
  }
  return false;
}

}  // namespace lookix
