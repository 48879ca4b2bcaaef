#include "serve/api/json_text.h"

#include <charconv>
#include <cstring>

#include "text/encoding.h"

namespace serve {

JsonText& JsonText::Open(char c) {
  Separate();
  out_ += c;
  first_.push_back(true);
  return *this;
}

JsonText& JsonText::Close(char c) {
  out_ += c;
  first_.pop_back();
  return *this;
}

namespace {

// Which bytes a string can copy as they stand: printable ASCII but the
// quote and the backslash. Bytes of 0x80 up begin UTF-8 to check.
struct Plain {
  bool plain[256] = {};
  constexpr Plain() {
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
  }
};
constexpr Plain kPlain;

// Whether any of the eight bytes of `x` is a control character, a quote or
// a backslash: each test sets the top bit of a byte that is one.
inline bool AnyToEscape(std::uint64_t x) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kTops = 0x8080808080808080ull;
  const auto zero_byte = [](std::uint64_t v) {
    return (v - kOnes) & ~v & kTops;
  };
  const std::uint64_t control = (x - 0x20 * kOnes) & ~x & kTops;
  return (control | zero_byte(x ^ ('"' * kOnes)) |
          zero_byte(x ^ ('\\' * kOnes))) != 0;
}

// Appends the escape of a byte that cannot stand as it is in a string: a
// quote, a backslash, a control character, or a byte of no UTF-8
// character, which becomes U+FFFD.
void AppendEscape(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  const char* named = nullptr;
  switch (c) {
    case '"':
      named = "\\\"";
      break;
    case '\\':
      named = "\\\\";
      break;
    case '\b':
      named = "\\b";
      break;
    case '\f':
      named = "\\f";
      break;
    case '\n':
      named = "\\n";
      break;
    case '\r':
      named = "\\r";
      break;
    case '\t':
      named = "\\t";
      break;
  }
  if (named != nullptr) {
    out += named;
  } else if (c < 0x20) {
    out += "\\u00";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  } else {
    out += "\xEF\xBF\xBD";
  }
}

// The length of the UTF-8 character at `i` of `s`, which begins with a
// byte of 0x80 up; 0 when the bytes there are no character.
inline std::size_t CharacterAt(std::string_view s, std::size_t i) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const unsigned char c = p[i];
  // The common case, Japanese text: a lead byte from E1 to EF but ED,
  // then two bytes from 80 to BF, is a character of three bytes, neither
  // overlong nor a surrogate.
  if (c >= 0xE1 && c <= 0xEF && c != 0xED && i + 2 < s.size() &&
      (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80)
    return 3;
  char32_t cp;
  return lookix::DecodeUtf8(s.substr(i), &cp);
}

}  // namespace

void JsonText::Escaped(std::string_view s, bool check_utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t plain = 0;  // the start of the bytes not yet copied
  for (std::size_t i = 0; i < n;) {
    std::uint64_t eight;
    if (i + 8 <= n && (std::memcpy(&eight, p + i, 8), !AnyToEscape(eight)) &&
        (!check_utf8 || (eight & 0x8080808080808080ull) == 0)) {
      i += 8;
      continue;
    }
    const unsigned char c = p[i];
    if (kPlain.plain[c] || (!check_utf8 && c >= 0x80)) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      if (const std::size_t len = CharacterAt(s, i); len != 0) {
        i += len;
        continue;
      }
    }
    out_.append(s.data() + plain, i - plain);
    AppendEscape(out_, c);
    plain = ++i;
  }
  out_.append(s.data() + plain, n - plain);
}

JsonText& JsonText::Quoted(std::string_view s, bool check_utf8) {
  Separate();
  out_ += '"';
  Escaped(s, check_utf8);
  out_ += '"';
  return *this;
}

JsonText& JsonText::String(std::string_view s) { return Quoted(s, true); }

JsonText& JsonText::Utf8String(std::string_view s) { return Quoted(s, false); }

JsonText& JsonText::Number(std::uint64_t n) {
  Separate();
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  out_.append(digits, r.ptr);
  return *this;
}

JsonText& JsonText::Decimal(double value, int places) {
  Separate();
  char digits[64];
  auto r = std::to_chars(digits, digits + sizeof digits, value,
                         std::chars_format::fixed, places);
  // A value too large for the places written as JSON writes such.
  if (r.ec != std::errc())
    r = std::to_chars(digits, digits + sizeof digits, value);
  out_.append(digits, r.ptr);
  return *this;
}

JsonText& JsonText::Bool(bool b) {
  Separate();
  out_ += b ? "true" : "false";
  return *this;
}

JsonText& JsonText::Strings(const std::vector<std::string>& list) {
  BeginArray();
  for (const std::string& s : list) String(s);
  return EndArray();
}

}  // namespace serve
