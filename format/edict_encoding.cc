#include "format/edict_encoding.h"

#include <algorithm>

#include "base/status.h"

namespace format {

namespace {

// Fewer well-formed sequences of UTF-8 than this are odd bytes, not text.
constexpr std::size_t kLeastUtf8 = 16;

bool Cell(unsigned char c) { return c >= 0xA1 && c <= 0xFE; }

// A character from 0x80 up as an encoding reads it: how many bytes it
// takes (0: none of the encoding's), and whether they are well formed.
struct Sequence {
  std::size_t size;
  bool formed;
};

// Counts the characters from 0x80 up of `s`, each as `read(p, i, n)` reads
// the one at p[i] of the n bytes: the well-formed into *good, the rest
// (each a byte) into *bad. A character that the sample's end cuts is not
// counted, unless the sample is the `whole` rest of the file.
template <typename Read>
void CountSequences(std::string_view s, bool whole, Read read,
                    std::size_t* good, std::size_t* bad) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const Sequence q = read(p, i, n);
    if (q.size != 0 && i + q.size > n && !whole) break;
    if (q.formed) {
      ++*good;
      i += q.size;
    } else {
      ++*bad;
      ++i;
    }
  }
}

// The characters from 0x80 up of `s` read as EUC-JP, and the faults among
// them.
void CountEuc(std::string_view s, bool whole, EncodingGuess* g) {
  std::size_t good = 0, bad = 0;
  CountSequences(
      s, whole,
      [](const unsigned char* p, std::size_t i, std::size_t n) {
        const unsigned char b = p[i];
        const auto at = [&](std::size_t k) { return i + k < n ? p[i + k] : 0; };
        const bool formed = b == 0x8E   ? at(1) >= 0xA1 && at(1) <= 0xDF
                            : b == 0x8F ? Cell(at(1)) && Cell(at(2))
                                        : Cell(b) && Cell(at(1));
        return Sequence{b == 0x8Fu ? 3u : 2u, formed};
      },
      &good, &bad);
  g->characters += good + bad;
  g->faults += bad;
}

// Counts the characters from 0x80 up of `s` read as UTF-8: the
// well-formed sequences into *good, the rest into *bad.
void CountUtf8(std::string_view s, bool whole, std::size_t* good,
               std::size_t* bad) {
  CountSequences(
      s, whole,
      [](const unsigned char* p, std::size_t i, std::size_t n) {
        const unsigned char b = p[i];
        const std::size_t size = b >= 0xC2 && b <= 0xDF   ? 2
                                 : b >= 0xE0 && b <= 0xEF ? 3
                                 : b >= 0xF0 && b <= 0xF4 ? 4
                                                          : 0;
        bool formed = size != 0 && i + size <= n;
        for (std::size_t k = 1; formed && k < size; ++k)
          formed = (p[i + k] & 0xC0) == 0x80;
        return Sequence{size, formed};
      },
      good, bad);
}

}  // namespace

EncodingGuess GuessEncoding(std::string_view dict) {
  std::string_view first = dict.substr(0, kEncodingSampleBytes);
  std::string_view middle;
  if (dict.size() > kEncodingSampleBytes) {
    const std::size_t lf =
        dict.find('\n', std::max(dict.size() / 2, first.size()) - 1);
    if (lf != std::string_view::npos)
      middle = dict.substr(lf + 1, kEncodingSampleBytes);
  }
  const auto whole = [&](std::string_view s) {
    return s.data() + s.size() == dict.data() + dict.size();
  };
  EncodingGuess g;
  CountEuc(first, whole(first), &g);
  CountEuc(middle, whole(middle), &g);
  if (g.faults * 100 <= g.characters) return g;
  std::size_t good = 0, bad = 0;
  CountUtf8(first, whole(first), &good, &bad);
  CountUtf8(middle, whole(middle), &good, &bad);
  if (good >= kLeastUtf8 && bad * 100 <= good + bad)
    g.encoding = Encoding::kUtf8;
  return g;
}

std::string NotEucJp(const std::string& path) {
  return base::Format(
      "it is in UTF-8, not in EUC-JP as an EDICT dictionary must be: "
      "convert it with iconv -f UTF-8 -t EUC-JP %s > %s.euc",
      path.c_str(), path.c_str());
}

}  // namespace format
