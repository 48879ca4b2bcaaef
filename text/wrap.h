// Text laid out for a terminal of a given width: lines broken at blanks,
// or between two Japanese characters, which need none, continuation lines
// indented under the text they continue.
#ifndef TEXT_WRAP_H_
#define TEXT_WRAP_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace lookix {

// The columns a character takes on a terminal: 2 for the wide characters
// of East Asia (kanji, kana, full-width forms), 0 for a combining mark,
// 1 for the others.
int Columns(char32_t cp);

// The columns `utf8` takes, its terminal escapes ("\x1b[1m") none.
std::size_t ColumnsOf(std::string_view utf8);

// `text` (UTF-8, lines ended by line feeds, terminal colour escapes
// allowed) with each line longer than `width` columns broken: at the last
// blank that lets a piece fit, the blank dropped, or between two wide
// characters; a continuation begins with as many blanks as the line's
// text is indented, after its leading blanks and a sense's number ("  1.
// "), so it stands under the text it continues. A word wider than a whole
// line is left whole. A width of 0 breaks nothing.
std::string WrapText(std::string_view text, std::size_t width);

}  // namespace lookix

#endif  // TEXT_WRAP_H_
