// Text as Japanese keyboards and pages give it, folded to the forms the
// dictionary is written in, before anything else is done with a query:
// full-width ASCII (ｎｅｋｏ, ＷＡＴＥＲ) and the ideographic space to ASCII,
// half-width katakana (ﾈｺ, ｶﾞ) to katakana.
#ifndef TEXT_WIDTH_H_
#define TEXT_WIDTH_H_

#include <string>
#include <string_view>

namespace lookix {

// `utf8` with its widths folded; bytes that are not UTF-8 stay as they are.
std::string FoldWidth(std::string_view utf8);

}  // namespace lookix

#endif  // TEXT_WIDTH_H_
