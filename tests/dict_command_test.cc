// The parameters of DICT command lines: the grammar's forms, one by one,
// and the bytes the clients really send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serve/dict/command.h"

namespace serve {
namespace {

TEST(SplitCommandTest, AtomsStringsAndEscapesMakeOneParameter) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      // Blanks part parameters, however many, spaces or tabs.
      {"DEFINE  *\tcat", {"DEFINE", "*", "cat"}},
      {"  STATUS  ", {"STATUS"}},
      {"  ", {}},
      {"", {}},
      // Strings: either quote, the other quote and blanks text within.
      {"DEFINE * \"hot water\"", {"DEFINE", "*", "hot water"}},
      {"DEFINE * 'hot water'", {"DEFINE", "*", "hot water"}},
      {"DEFINE * 'a \"b\"'", {"DEFINE", "*", "a \"b\""}},
      {"DEFINE * \"it's\"", {"DEFINE", "*", "it's"}},
      {"DEFINE * \"a\tb\"", {"DEFINE", "*", "a\tb"}},
      {"DEFINE * \"\"", {"DEFINE", "*", ""}},
      {"DEFINE * ''", {"DEFINE", "*", ""}},
      // Escapes, in a string and out of one.
      {"DEFINE * \"say \\\"hi\\\"\"", {"DEFINE", "*", "say \"hi\""}},
      {"DEFINE * 'a\\'b'", {"DEFINE", "*", "a'b"}},
      {"DEFINE * \"\\h\\o\\t water\"", {"DEFINE", "*", "hot water"}},
      {"DEFINE * wa\\ ter", {"DEFINE", "*", "wa ter"}},
      {"DEFINE * a\\\\b", {"DEFINE", "*", "a\\b"}},
      // Adjacent pieces are one parameter.
      {"DEFINE * 'it''s'", {"DEFINE", "*", "its"}},
      {"DEFINE * a\"b c\"d", {"DEFINE", "*", "ab cd"}},
      {"DEFINE * \"a\"'b'c", {"DEFINE", "*", "abc"}},
      // The clients' bytes: GNOME Dictionary quotes as a shell does; dict,
      // Emacs, GoldenDict and dico put quotes around what was typed.
      {"DEFINE ! 'cat'\\''s'", {"DEFINE", "!", "cat's"}},
      {"DEFINE * \"say \"hi\"\"", {"DEFINE", "*", "say hi"}},
      {"MATCH * . \"wat\"", {"MATCH", "*", ".", "wat"}},
      {"CLIENT \"dict 1.13.0/rf on Linux 6.1.0\"",
       {"CLIENT", "dict 1.13.0/rf on Linux 6.1.0"}},
      {"DEFINE words \"猫\"", {"DEFINE", "words", "猫"}},
      {"DEFINE words '日本 語'", {"DEFINE", "words", "日本 語"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    const base::Status s = SplitCommand(c.line, &words);
    EXPECT_TRUE(s.ok()) << c.line << ": " << s.message();
    EXPECT_EQ(words, c.words) << c.line;
  }
}

TEST(SplitCommandTest, LinesThatAreNone) {
  struct Case {
    std::string line;
    std::string fault;
  };
  const Case cases[] = {
      {"DEFINE * \"water", "a quote is left open"},
      {"DEFINE * 'water", "a quote is left open"},
      {"DEFINE * \"water'", "a quote is left open"},
      {"DEFINE * 'cat'\\''s", "a quote is left open"},
      {"DEFINE * water\\", "a backslash ends the line"},
      {"DEFINE * \"water\\", "a backslash ends the line"},
      {"DEFINE * wa\x01ter", "a control character"},
      {"DEFINE * \"wa\rter\"", "a control character"},
      {"DEFINE * wa\\\x1bter", "a control character"},
      {std::string("DEFINE * wa\0ter", 15), "a control character"},
      {"DEFINE * wa\x7fter", "a control character"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    const base::Status s = SplitCommand(c.line, &words);
    EXPECT_FALSE(s.ok()) << c.line;
    EXPECT_EQ(s.message(), c.fault) << c.line;
  }
}

}  // namespace
}  // namespace serve
