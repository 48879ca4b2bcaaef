#include "text/width.h"

#include "text/encoding.h"

namespace lookix {

namespace {

// The katakana of the half-width forms U+FF61 to U+FF9F, in order.
constexpr char16_t kHalfWidth[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3,  // FF61
    0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC,  // FF69
    0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF,  // FF71
    0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF,  // FF79
    0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD,  // FF81
    0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF,  // FF89
    0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, 0x30EA,  // FF91
    0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,          // FF99
};

// Whether katakana `k` takes the voiced mark (カ to ト but ッ, ハ to ホ),
// and the semi-voiced one (ハ to ホ).
bool TakesVoiced(char32_t k) {
  if (k >= 0x30AB && k <= 0x30C2) return (k - 0x30AB) % 2 == 0;
  if (k >= 0x30C4 && k <= 0x30C9) return (k - 0x30C4) % 2 == 0;
  return k >= 0x30CF && k <= 0x30DD && (k - 0x30CF) % 3 == 0;
}
bool TakesSemiVoiced(char32_t k) {
  return k >= 0x30CF && k <= 0x30DD && (k - 0x30CF) % 3 == 0;
}

}  // namespace

std::string FoldWidth(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  char32_t last = 0;        // the character put last
  std::size_t last_at = 0;  // where it begins in `out`
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp;
    const std::size_t len = DecodeUtf8(utf8.substr(i), &cp);
    if (len == 0) {
      out += utf8[i++];
      last = 0;
      continue;
    }
    i += len;
    if (cp >= 0xFF01 && cp <= 0xFF5E) {
      cp -= 0xFF01 - 0x21;
    } else if (cp == 0x3000) {
      cp = ' ';
    } else if (cp >= 0xFF61 && cp <= 0xFF9F) {
      cp = kHalfWidth[cp - 0xFF61];
      // A voiced mark joins the kana before it: ｶﾞ is ガ, ﾊﾟ is パ, ｳﾞ is ヴ.
      const bool voiced = cp == 0x309B, semi = cp == 0x309C;
      char32_t joined = 0;
      if (voiced && TakesVoiced(last)) joined = last + 1;
      if (voiced && last == 0x30A6) joined = 0x30F4;
      if (semi && TakesSemiVoiced(last)) joined = last + 2;
      if (joined != 0) {
        out.resize(last_at);
        cp = joined;
      }
    }
    last_at = out.size();
    last = cp;
    AppendUtf8(cp, &out);
  }
  return out;
}

}  // namespace lookix
