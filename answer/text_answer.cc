/*
 * Splits a text into words with the reader given in the options, over the set's dictionary of
 * words and, when wanted and present, that of names. Later steps run only while the status is
 * good, and the last status becomes the answer's fault. Exhausted memory is caught outside and
 * becomes a fault too.
 */
#include "answer/text_answer.h"

#include <new>
#include <optional>

#include "text/encoding.h"

namespace lookix {

namespace {

void Answer1(std::string_view text, const AnswerOptions& options,
             DictionarySet& set, Answer* a) {
  if (!IsUtf8(text)) {
    a->fault = base::Status::Invalid("the text is not UTF-8");
    return;
  }
  // Only these four ASCII blanks count: a text of U+3000 alone passes.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    a->fault = base::Status::Invalid("the text is empty");
    return;
  }
  a->sentence = std::string(text);
  KindWordLines words(set, DictionaryKind::kWords, WordLines::Words::kMany);
  base::Status s = words.status();
  std::optional<KindWordLines> names;
  if (s.ok() && set.Has(DictionaryKind::kNames) &&
      (options.kinds & KindBit(DictionaryKind::kNames)) != 0) {
    names.emplace(set, DictionaryKind::kNames, WordLines::Words::kMany);
    s = names->status();
  }
  // Null when names are not asked for, absent or empty.
  KindWordLines* const names_or_none =
      names && !names->empty() ? &*names : nullptr;
  if (s.ok() && options.texts == nullptr)
    s = base::Status::Error("no reader of texts was given");
  if (s.ok()) {
    bool reader_failed = false;
    s = options.texts->Cut(text, words, names_or_none, &a->words,
                           &reader_failed);
    a->longest_match_why = options.texts->LongestMatchWhy();
    a->text_unread = reader_failed;
  }
  if (s.ok()) s = set.AfterRead();
  a->fault = FaultOf(std::move(s), set);
}

}  // namespace

Answer AnswerText(std::string_view text, const AnswerOptions& options,
                  DictionarySet& set) {
  Answer a;
  try {
    Answer1(text, options, set, &a);
  } catch (const std::bad_alloc&) {
    a = Answer();
    a.fault = base::Status::ShortOfMemory("reading the text ran out of memory");
  }
  // The sentence and text_unread stay, so a caller can still tell that the reader failed.
  if (!a.fault.ok()) a.words.clear();
  a.missing = set.missing();
  return a;
}

}  // namespace lookix
