// Every key that the Japanese index takes from one line, in the order the
// builder takes them: the Lead candidate or the headword's kana key, the
// headword's later kanji, then the reading's kana key.
#ifndef FORMAT_LINE_KEYS_H_
#define FORMAT_LINE_KEYS_H_

#include <cstdint>
#include <string_view>

#include "format/kanji_keys.h"

namespace format {

inline constexpr unsigned char kFirstKanaHeadByte = 0xA4;
inline constexpr unsigned char kLastKanaHeadByte = 0xAF;

// Calls, for the line at `offset`:
//   sink.Lead(key, offset)        when the headword begins with a kanji
//                                 (any key, listed or not);
//   sink.Kana(b1, b2, offset)     for a headword that may begin with kana
//                                 and for the reading, if any;
//   sink.Kanji(key, offset)       for every listed kanji after the
//                                 headword's first character.
// Kana and Kanji return false to stop at once (a failure). Returns the
// number of keys the line counts for (0, 1 or 2), or -1 when stopped.
// Inlined into each scan loop, which calls it for every piece.
template <typename Sink>
[[gnu::always_inline]] inline int TakeJapaneseKeys(std::string_view line,
                                                   std::uint32_t offset,
                                                   Sink& sink) {
  const unsigned char b0 = ByteAt(line, 0);
  if (b0 >= kFirstKanjiByte) {
    sink.Lead(KanjiIndex(b0, ByteAt(line, 1)), offset);
  } else if (b0 >= kFirstKanaHeadByte && b0 <= kLastKanaHeadByte) {
    if (!sink.Kana(b0, ByteAt(line, 1), offset)) return -1;
  }
  if (b0 <= kKeyThreshold) return 0;
  const std::size_t reading = FindReading(line);
  bool go_on = true;
  WalkHeadwordKanji(line, [&](int key) {
    if (go_on && IsListedKanji(key)) go_on = sink.Kanji(key, offset);
  });
  if (!go_on) return -1;
  if (reading == kNoReading) return 1;
  if (!sink.Kana(ByteAt(line, reading), ByteAt(line, reading + 1), offset))
    return -1;
  return 2;
}

}  // namespace format

#endif  // FORMAT_LINE_KEYS_H_
