#include "lookix/encoding.h"

#include <iconv.h>

#include <cerrno>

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
  *bad = std::string(in.substr(0, Utf8CharLength(static_cast<unsigned char>(in[0]))));
  return false;
}

std::string EucJpToUtf8(std::string_view euc) {
  std::string out;
  if (!ToUtf8().ok()) return std::string(euc);
  std::string_view in = euc;
  while (!ToUtf8().Convert(&in, &out)) {
    out += "\xEF\xBF\xBD";
    in.remove_prefix(1);
  }
  return out;
}

}  // namespace lookix
