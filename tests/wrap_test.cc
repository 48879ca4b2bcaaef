// Text laid out for a terminal's width: breaks at blanks or between
// Japanese characters, continuations under their sense, escapes taking no
// room.
#include "text/wrap.h"

#include <gtest/gtest.h>

#include <string>

namespace lookix {
namespace {

TEST(WrapTest, BreaksAtBlanksUnderTheSense) {
  const struct {
    const char* text;
    std::size_t width;
    const char* want;
  } cases[] = {
      // Short enough: as it stands.
      {"  1. to go\n", 20, "  1. to go\n"},
      {"  1. to go\n", 0, "  1. to go\n"},
      // At the last blank that fits, the blank dropped, continued under
      // the sense's text.
      {"  1. [noun] to move in a direction\n", 20,
       "  1. [noun] to move\n     in a direction\n"},
      {"  [noun] to move in a direction\n", 15,
       "  [noun] to\n  move in a\n  direction\n"},
      // Exactly the width fits.
      {"  1. abcd efgh\n", 14, "  1. abcd efgh\n"},
      {"  1. abcd efghi\n", 14, "  1. abcd\n     efghi\n"},
      // A word wider than a line stays whole.
      {"  1. a incomprehensibilities\n", 12,
       "  1. a\n     incomprehensibilities\n"},
      // Japanese breaks between its characters, two columns each.
      {"  1. 行ったり来たり\n", 12, "  1. 行った\n     り来た\n     り\n"},
      // Each line of several on its own; a headword line has no indent.
      {"水 [みず]\n  1. water is wet\n", 12,
       "水 [みず]\n  1. water\n     is wet\n"},
      // Colour escapes take no room.
      {"  \x1b[2m[noun]\x1b[0m to move far\n", 15,
       "  \x1b[2m[noun]\x1b[0m to\n  move far\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WrapText(c.text, c.width), c.want) << c.text << " at " << c.width;
}

TEST(WrapTest, ColumnsOfText) {
  EXPECT_EQ(ColumnsOf("water"), 5u);
  EXPECT_EQ(ColumnsOf("水 [みず]"), 9u);
  EXPECT_EQ(ColumnsOf("ＡＢ"), 4u);
  EXPECT_EQ(ColumnsOf("\x1b[1m猫\x1b[0m"), 2u);
  EXPECT_EQ(ColumnsOf("cafe\xcc\x81"), 4u);  // a combining accent
}

}  // namespace
}  // namespace lookix
