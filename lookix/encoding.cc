#include "lookix/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace lookix {

namespace {

// One conversion descriptor per direction and process.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) ::iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as it can; returns false at the first byte that it
  // cannot convert, leaving *in there.
  bool Convert(std::string_view* in, std::string* out) {
    char buf[4096];
    while (!in->empty()) {
      char* src = const_cast<char*>(in->data());
      std::size_t src_left = in->size();
      char* dst = buf;
      std::size_t dst_left = sizeof buf;
      std::size_t r = ::iconv(cd_, &src, &src_left, &dst, &dst_left);
      out->append(buf, static_cast<std::size_t>(dst - buf));
      in->remove_prefix(in->size() - src_left);
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return false;
      }
    }
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& ToEuc() {
  static Converter c("EUC-JP", "UTF-8");
  return c;
}

Converter& ToUtf8() {
  static Converter c("UTF-8", "EUC-JP");
  return c;
}

std::size_t Utf8CharLength(unsigned char b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

bool Utf8ToEucJp(std::string_view utf8, std::string* euc, std::string* bad) {
  euc->clear();
  if (!ToEuc().ok()) {
    *bad = std::string(utf8);
    return false;
  }
  std::string_view in = utf8;
  if (ToEuc().Convert(&in, euc)) return true;
  *bad = std::string(
      in.substr(0, Utf8CharLength(static_cast<unsigned char>(in[0]))));
  return false;
}

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The UTF-8 of the two-byte characters, filled a row of 94 at a time as
// rows are first met: a table look-up per character instead of a call of
// iconv per run of characters.
class TwoByteTable {
 public:
  // Writes the UTF-8 of the character b1 b2 (both 0xA1 to 0xFE), at most
  // 4 bytes, at `o`; returns the end.
  char* Put(unsigned char b1, unsigned char b2, char* o) {
    const int row = b1 - 0xA1;
    if (!filled_[row]) Fill(row);
    const Cell& c = cells_[row][b2 - 0xA1];
    if (c.size == 0) {
      std::memcpy(o, kReplacement, 3);
      return o + 3;
    }
    std::memcpy(o, c.bytes, 4);
    return o + c.size;
  }

 private:
  struct Cell {
    char bytes[4];
    unsigned char size;  // 0: no character here
  };

  // One iconv call converts the row up to a cell that has no character;
  // every cell gives one character, so the output splits at UTF-8 lead
  // bytes.
  void Fill(int row) {
    filled_[row] = true;
    char in[2 * 94];
    for (int cell = 0; cell < 94; ++cell) {
      in[2 * cell] = static_cast<char>(0xA1 + row);
      in[2 * cell + 1] = static_cast<char>(0xA1 + cell);
    }
    for (Cell& c : cells_[row]) c.size = 0;
    if (!ToUtf8().ok()) return;
    std::string_view src(in, sizeof in);
    while (!src.empty()) {
      int cell = static_cast<int>(sizeof in - src.size()) / 2;
      std::string utf8;
      bool whole = ToUtf8().Convert(&src, &utf8);
      for (std::size_t i = 0; i < utf8.size() && cell < 94; ++cell) {
        std::size_t len = 1;
        while (i + len < utf8.size() &&
               (static_cast<unsigned char>(utf8[i + len]) & 0xC0) == 0x80)
          ++len;
        Cell& c = cells_[row][cell];
        if (len <= sizeof c.bytes) {
          std::memcpy(c.bytes, utf8.data() + i, len);
          c.size = static_cast<unsigned char>(len);
        }
        i += len;
      }
      if (whole) break;
      src.remove_prefix(
          src.size() >= 2 ? 2 : src.size());  // the cell without a character
    }
  }

  bool filled_[94] = {};
  Cell cells_[94][94];
};

TwoByteTable& Table() {
  static TwoByteTable* table = new TwoByteTable;
  return *table;
}

}  // namespace

void AppendEucJpAsUtf8(std::string_view euc, std::string* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(euc.data());
  const std::size_t n = euc.size();
  TwoByteTable& table = Table();
  // Every input byte gives at most 3 output bytes (a replacement).
  const std::size_t old = out->size();
  out->resize(old + 3 * n);
  char* o = out->data() + old;
  for (std::size_t i = 0; i < n;) {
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
    const unsigned char b2 = i + 1 < n ? p[i + 1] : 0;
    if (b1 >= 0xA1 && b1 <= 0xFE && b2 >= 0xA1 && b2 <= 0xFE) {
      o = table.Put(b1, b2, o);
      i += 2;
      continue;
    }
    // Half-width kana (0x8E) and the supplementary plane (0x8F) are rare:
    // iconv takes them one at a time.
    std::size_t len = b1 == 0x8F ? 3 : 2;
    std::string_view in = euc.substr(i, len);
    std::string utf8;
    if (len <= n - i && ToUtf8().ok() && ToUtf8().Convert(&in, &utf8) &&
        utf8.size() <= 3 * len) {
      std::memcpy(o, utf8.data(), utf8.size());
      o += utf8.size();
      i += len;
    } else {
      std::memcpy(o, kReplacement, 3);
      o += 3;
      i += 1;
    }
  }
  out->resize(static_cast<std::size_t>(o - out->data()));
}

}  // namespace lookix
