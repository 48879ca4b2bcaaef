#include "serve/dict/command.h"

#include <cstddef>
#include <utility>

namespace serve {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

// A control character other than the tab: no client sends one, and a
// word that held one could not be shown back.
bool Control(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u < 0x20 && c != '\t') || u == 0x7f;
}

// One parameter from `line` at `*i`, which is no blank, up to the blank or
// the end after it.
base::Status Parameter(std::string_view line, std::size_t* i,
                       std::string* word) {
  char quote = 0;  // the quote of the string we are in, if any
  while (*i < line.size()) {
    char c = line[*i];
    if (Control(c)) return base::Status::Error("a control character");
    if (quote == 0 && Blank(c)) break;
    ++*i;
    if (c == quote) {
      quote = 0;
      continue;
    }
    if (quote == 0 && (c == '"' || c == '\'')) {
      quote = c;
      continue;
    }
    if (c == '\\') {
      if (*i == line.size())
        return base::Status::Error("a backslash ends the line");
      c = line[(*i)++];
      if (Control(c)) return base::Status::Error("a control character");
    }
    *word += c;
  }
  if (quote != 0) return base::Status::Error("a quote is left open");
  return base::Status::Ok();
}

}  // namespace

base::Status SplitCommand(std::string_view line,
                          std::vector<std::string>* words) {
  words->clear();
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && Blank(line[i])) ++i;
    if (i == line.size()) return base::Status::Ok();
    std::string word;
    base::Status s = Parameter(line, &i, &word);
    if (!s.ok()) return s;
    words->push_back(std::move(word));
  }
}

}  // namespace serve
