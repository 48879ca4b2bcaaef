// The English words of a query as a person types it: "to eat", "hot water",
// "Water!", "cat's", "e-mail", "café".
#ifndef TEXT_ENGLISH_QUERY_H_
#define TEXT_ENGLISH_QUERY_H_

#include <string>
#include <string_view>
#include <vector>

namespace lookix {

// Why the English index cannot hold `word` (lower case, a to z), or null
// when it can.
const char* WhyNotIndexed(std::string_view word);

// A word that no search can find, and why.
struct LeftOut {
  std::string word;
  std::string why;
};

// Every run of letters of the query, case and accents folded (Water! is
// water, café is cafe), and among them those the English index holds:
// punctuation and blanks only part words.
struct EnglishWords {
  std::vector<std::string> all;      // in order, lower case, a to z
  std::vector<std::string> indexed;  // those the index holds, each once
  std::vector<LeftOut> left_out;     // the others, each once, and why
};
EnglishWords ParseEnglishWords(std::string_view utf8);

// Whether `utf8` is written in Latin letters alone (with their accents,
// digits, punctuation and blanks): English or romaji rather than Japanese.
bool IsLatinText(std::string_view utf8);

// The letter a to z that the Latin letter `cp` is written with, case and
// accents aside, or 0.
char LatinBase(char32_t cp);

}  // namespace lookix

#endif  // TEXT_ENGLISH_QUERY_H_
