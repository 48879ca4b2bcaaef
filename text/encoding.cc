/*
 * Converts text between UTF-8 and EUC-JP. A strict decoder that takes one character at a time
 * serves both the validity check and the way into EUC-JP, which goes by arithmetic for most kana
 * and by binary search in a table for the rest. The way back indexes its tables by row and cell
 * and has no failure result: what it cannot read becomes U+FFFD in the output. No state is kept
 * between calls.
 */
#include "text/encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "text/euc_table.inc"

namespace lookix {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Writes the UTF-8 of `cp` at `o`; returns the end.
char* PutUtf8(char32_t cp, char* o) {
  // The caller must have room for up to 4 bytes at `o`. U+3042 takes the third branch and gives
  // 0xE3 0x81 0x82.
  if (cp < 0x80) {
    *o++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *o++ = static_cast<char>(0xC0 | (cp >> 6));
    *o++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *o++ = static_cast<char>(0xE0 | (cp >> 12));
    *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *o++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *o++ = static_cast<char>(0xF0 | (cp >> 18));
    *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *o++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return o;
}

bool InRow(unsigned char b) { return b >= 0xA1 && b <= 0xFE; }

}  // namespace

// The lead byte fixes the length and the least value that a form of that length may hold. *cp is
// written only on success. Empty, cut short and malformed input all give 0, so a loop over text
// must stop or step on by itself when it gets 0.
std::size_t DecodeUtf8(std::string_view s, char32_t* cp) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  if (n == 0) return 0;
  if (p[0] < 0x80) {
    *cp = p[0];
    return 1;
  }
  std::size_t len;
  char32_t v, min;
  if ((p[0] & 0xE0) == 0xC0) {
    len = 2, v = p[0] & 0x1F, min = 0x80;
  } else if ((p[0] & 0xF0) == 0xE0) {
    len = 3, v = p[0] & 0x0F, min = 0x800;
  } else if ((p[0] & 0xF8) == 0xF0) {
    len = 4, v = p[0] & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (n < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    v = v << 6 | (p[i] & 0x3F);
  }
  // `min` catches the overlong forms: 0xC0 0x80 gives v = 0, which is below 0x80.
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return len;
}

void AppendUtf8(char32_t cp, std::string* out) {
  char bytes[4];
  out->append(bytes, static_cast<std::size_t>(PutUtf8(cp, bytes) - bytes));
}

bool IsUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    std::size_t len = DecodeUtf8(s.substr(i), &cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

// On failure *euc keeps what was converted before the bad character; on success *bad is left as it
// was.
bool Utf8ToEucJp(std::string_view utf8, std::string* euc, std::string* bad) {
  euc->clear();
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp;
    std::size_t len = DecodeUtf8(utf8.substr(i), &cp);
    if (len == 0) {
      *bad = std::string(utf8.substr(i, 1));
      return false;
    }
    if (cp < 0x80) {
      *euc += static_cast<char>(cp);
      i += len;
      continue;
    }
    // Kana, most of what is converted, lie in rows of their own in the
    // order of their code points: ぁ to ん in row 4, ァ to ヶ in row 5.
    if ((cp >= 0x3041 && cp <= 0x3093) || (cp >= 0x30A1 && cp <= 0x30F6)) {
      // か, U+304B, lies 0x0A past ぁ, so its second byte is 0xA1 + 0x0A = 0xAB, after 0xA4.
      const bool hiragana = cp <= 0x3093;
      *euc += static_cast<char>(hiragana ? 0xA4 : 0xA5);
      *euc += static_cast<char>(0xA1 + cp - (hiragana ? 0x3041 : 0x30A1));
      i += len;
      continue;
    }
    // The two tables run in parallel: the index of `cp` in kUnicode, which must be sorted for the
    // search, is the index of its code in kUnicodeEuc.
    const char32_t* begin = euc_table::kUnicode;
    const char32_t* end = begin + std::size(euc_table::kUnicode);
    const char32_t* at = std::lower_bound(begin, end, cp);
    if (at == end || *at != cp) {
      *bad = std::string(utf8.substr(i, len));
      return false;
    }
    const char32_t code = euc_table::kUnicodeEuc[at - begin];
    // A code above 0xFFFF has three bytes, the lead in bits 16 to 23.
    if (code > 0xFFFF) *euc += static_cast<char>(code >> 16);
    *euc += static_cast<char>((code >> 8) & 0xFF);
    *euc += static_cast<char>(code & 0xFF);
    i += len;
  }
  return true;
}

void AppendEucJpAsUtf8(std::string_view euc, std::string* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(euc.data());
  const std::size_t n = euc.size();
  // Every input byte gives at most 3 output bytes (a replacement), and a
  // character of 2 or 3 bytes at most 4.
  const std::size_t old = out->size();
  out->resize(old + 3 * n);
  char* o = out->data() + old;
  for (std::size_t i = 0; i < n;) {
    // ASCII is copied eight bytes at a time. The mask tests the top bit of each byte, so byte
    // order does not matter, and the length test comes first to keep memcpy from reading past the
    // end.
    std::uint64_t eight;
    if (i + 8 <= n &&
        (std::memcpy(&eight, p + i, 8), (eight & 0x8080808080808080ull) == 0)) {
      std::memcpy(o, p + i, 8);
      o += 8;
      i += 8;
      continue;
    }
    const unsigned char b1 = p[i];
    if (b1 < 0x80) {
      *o++ = static_cast<char>(b1);
      ++i;
      continue;
    }
    // A missing byte reads as 0, which no range below accepts, so a character cut off by the end
    // becomes a replacement.
    const unsigned char b2 = i + 1 < n ? p[i + 1] : 0;
    const unsigned char b3 = i + 2 < n ? p[i + 2] : 0;
    char32_t cp = 0;
    std::size_t len = 0;
    const bool cell = InRow(b1) && InRow(b2);
    if (cell) {
      // A row has 94 cells, 0xA1 to 0xFE: 0xA4 0xA2 is entry 3 * 94 + 1 = 283.
      cp = euc_table::kTwoByte[(b1 - 0xA1) * 94 + (b2 - 0xA1)];
      len = 2;
    } else if (b1 == 0x8E && b2 >= 0xA1 && b2 <= 0xDF) {
      cp = euc_table::kHalfKana[b2 - 0xA1];
      len = 2;
    } else if (b1 == 0x8F && InRow(b2) && InRow(b3)) {
      cp = euc_table::kThreeByte[(b2 - 0xA1) * 94 + (b3 - 0xA1)];
      len = 3;
    }
    if (cp != 0) {
      o = PutUtf8(cp, o);
      i += len;
    } else if (cell) {
      // A cell of the two-byte plane without a character: one replacement
      // for the pair, as a converter gives.
      std::memcpy(o, kReplacement, 3);
      o += 3;
      i += 2;
    } else {
      std::memcpy(o, kReplacement, 3);
      o += 3;
      i += 1;
    }
  }
  out->resize(static_cast<std::size_t>(o - out->data()));
}

}  // namespace lookix
