// Every key that the Japanese index takes from one line, in the order the
// builder takes them: the Lead candidate or the headword's kana key, the
// headword's later kanji, then the reading's kana key.
#ifndef FORMAT_LINE_KEYS_H_
#define FORMAT_LINE_KEYS_H_

#include <cstdint>
#include <string_view>

#include "format/kana_runs.h"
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

// The kana groups of the keys of a piece, as TakeJapaneseKeys takes them
// (kana_runs.h): a run's first line has a key of its group, and no line
// inside a run has a key of another, for a key of another group ends it.
struct KanaKeys {
  int groups[2] = {-1, -1};  // of the headword and of the reading, in turn
  int n = 0;
  bool Has(int group) const {
    for (int i = 0; i < n; ++i)
      if (groups[i] == group) return true;
    return false;
  }
  bool Other(int group) const {
    for (int i = 0; i < n; ++i)
      if (groups[i] >= 0 && groups[i] != group) return true;
    return false;
  }
};

inline KanaKeys KanaKeysOf(std::string_view piece) {
  struct Sink {
    KanaKeys keys;
    void Lead(int, std::uint32_t) {}
    bool Kanji(int, std::uint32_t) { return true; }
    bool Kana(unsigned char b1, unsigned char b2, std::uint32_t) {
      if (keys.n < 2) keys.groups[keys.n++] = KanaGroup(b1, b2);
      return true;
    }
  } sink;
  TakeJapaneseKeys(piece, 0, sink);
  return sink.keys;
}

}  // namespace format

#endif  // FORMAT_LINE_KEYS_H_
