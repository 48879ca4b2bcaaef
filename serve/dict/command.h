// The parameters of a DICT command line (RFC 2229): blanks (spaces and
// tabs) part them, and each is a run of atoms, strings and escaped
// characters with no blank between them, taken together:
//
//   'cat'\''s'       -> cat's       (a string, an escaped quote, a string)
//   "say "hi""       -> say hi      (a string, an atom, an empty string)
//   "hot water"      -> hot water
//   'a "b"'          -> a "b"       (the other quote is text in a string)
//   wa\ ter          -> wa ter      (a backslash takes the next byte)
//
// A string runs from a double or a single quote to the next one of the
// same kind; within it a backslash takes the next byte as text and a tab
// is text. Bytes from 0x80 up are text anywhere (the line is UTF-8).
#ifndef SERVE_DICT_COMMAND_H_
#define SERVE_DICT_COMMAND_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace serve {

// The parameters of `line` (its line end taken off), the command word
// first, into `words`. Fails, with what is wrong in words ("a quote is
// left open", "a backslash ends the line", "a control character"), for a
// line that is not one; `words` then holds what came before.
base::Status SplitCommand(std::string_view line,
                          std::vector<std::string>* words);

}  // namespace serve

#endif  // SERVE_DICT_COMMAND_H_
