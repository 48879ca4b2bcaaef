// Whether a dictionary is in EUC-JP, as an EDICT must be, told by a rule
// over a sample of its bytes that is cheap enough to apply each time the
// dictionary is opened:
//
// - The sample: the first 4 KiB, and 4 KiB from the first line start
//   after the middle (a dictionary's other end, in the order of its
//   headwords).
// - Read as EUC-JP, each byte from 0x80 up begins a character: 0xA1-0xFE
//   with one more of 0xA1-0xFE; 0x8E with one of 0xA1-0xDF; 0x8F with two
//   of 0xA1-0xFE. A byte from 0x80 up that begins none is a fault.
// - The dictionary is in UTF-8, not in EUC-JP, when more than one in a
//   hundred of the sample's characters from 0x80 up are faults, and, read
//   as UTF-8, the sample holds at least 16 well-formed sequences of two to
//   four bytes and at most one malformed in a hundred. Else it is taken as
//   EUC-JP: a line may hold any bytes, and odd ones, even many, are no
//   sign of an encoding a dictionary is converted from.
//
// Japanese in UTF-8 is far from EUC-JP: a kana is 0xE3 0x81 or 0xE3 0x82
// and a byte more, and 0x81 and 0x82 end no EUC-JP character.
#ifndef FORMAT_EDICT_ENCODING_H_
#define FORMAT_EDICT_ENCODING_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace format {

inline constexpr std::size_t kEncodingSampleBytes = 4 * 1024;

enum class Encoding { kEucJp, kUtf8 };

struct EncodingGuess {
  Encoding encoding = Encoding::kEucJp;
  std::size_t characters = 0;  // from 0x80 up, read as EUC-JP
  std::size_t faults = 0;      // of them, none of EUC-JP's
};

// The encoding of the dictionary `dict`, by the rule above.
EncodingGuess GuessEncoding(std::string_view dict);

// For a dictionary `path` in UTF-8: what it is, and how to convert it ("it is
// in UTF-8, not in EUC-JP as an EDICT dictionary must be: convert it with iconv
// -f UTF-8 -t EUC-JP PATH > PATH.euc"), without a prefix or a line feed.
std::string NotEucJp(const std::string& path);

}  // namespace format

#endif  // FORMAT_EDICT_ENCODING_H_
