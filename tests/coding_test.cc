/*
 * Pins the byte order and value range of the fixed-width integer coding, and the 32-bit wraparound
 * of biased offsets. Literal bytes fix the order first, since round trips alone would pass with
 * either order.
 */
#include "base/coding.h"

#include <gtest/gtest.h>

#include "format/layout.h"

namespace base {
namespace {

TEST(CodingTest, BytesAreLeastSignificantFirst) {
  std::string s;
  PutFixed24(&s, 0x030201);
  EXPECT_EQ(s, std::string("\x01\x02\x03", 3));
  s.clear();
  PutFixed32(&s, 0x04030201);
  EXPECT_EQ(s, std::string("\x01\x02\x03\x04", 4));
}

TEST(CodingTest, RoundTripsAtTheEdges) {
  for (int k = 0; k <= 24; ++k) {
    // Tries both sides of every power of two; at k = 24 that is 0xFFFFFF, which is tested, and
    // 0x1000000, which does not fit and is skipped.
    for (std::uint32_t v : {(1u << k) - 1, 1u << k}) {
      if (v > 0xFFFFFF) continue;
      std::uint8_t buf[3];
      EncodeFixed24(buf, v);
      EXPECT_EQ(DecodeFixed24(buf), v) << v;
    }
  }
  for (std::uint32_t v : {0u, 1u, 0xFFu, 0x100u, 0xFFFFu, 0x10000u, 0xFFFFFFu,
                          0x1000000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    std::uint8_t buf[4];
    EncodeFixed32(buf, v);
    EXPECT_EQ(DecodeFixed32(buf), v) << v;
  }
  std::uint8_t buf[3];
  EncodeFixed24(buf, 0x01FFFFFF);  // only the low 24 bits are kept
  EXPECT_EQ(DecodeFixed24(buf), 0xFFFFFFu);
}

TEST(CodingTest, BiasedOffsetsWrapModulo32Bits) {
  // The bias is 0x10000, so 40000 - 65536 = -25536, which is 0xFFFF9C40 as an unsigned 32-bit
  // value.
  EXPECT_EQ(format::BiasedOffset(40000), 0xFFFF9C40u);
  EXPECT_EQ(format::BiasedOffset(0x10000), 0u);
  EXPECT_EQ(format::BiasedOffset(0x10003), 3u);
  EXPECT_EQ(format::UnbiasedOffset(format::BiasedOffset(3259930)), 3259930u);
}

}  // namespace
}  // namespace base
