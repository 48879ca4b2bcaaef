// The answer to a text a learner reads (the page's "Read a text", POST
// /api/text, LOOKIX read): its words in order, each linked to its
// dictionary form and read in context, as the reader of texts
// (AnswerOptions::texts) cuts them; the sentence's words of the one answer,
// without the searches of a query.
#ifndef ANSWER_TEXT_ANSWER_H_
#define ANSWER_TEXT_ANSWER_H_

#include <string_view>

#include "answer/answer.h"

namespace lookix {

// The words of `text` (UTF-8) through `set`, in Answer::words, every
// character of the text in one of them; Answer::sentence the text and
// Answer::longest_match_why why the words are the dictionary's longest
// matches when they are. Names come from the dictionary of names when
// options.kinds holds it. The fault: invalid for text that is not UTF-8 or
// blanks alone; failed when the reader of texts fails (MeCab), and as the
// look-ups fail; options.texts must be given.
Answer AnswerText(std::string_view text, const AnswerOptions& options,
                  DictionarySet& set);

}  // namespace lookix

#endif  // ANSWER_TEXT_ANSWER_H_
