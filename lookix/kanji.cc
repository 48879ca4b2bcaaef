#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "answer/answer.h"
#include "kanjidic/kanjidic.h"
#include "lookix/subcommands.h"

namespace lookix {

// Every character of the queries, as often as it stands: what KANJIDIC
// says of it, or on standard error that it has nothing.
int KanjiAll(const Options& o) {
  Kanjidic kanjidic;
  base::Status s = kanjidic.Open(ChooseKanjidic(o.kanjidic));
  if (!s.ok()) {
    std::fputs(s.Line("LOOKIX").c_str(), stderr);
    return 2;
  }
  bool found = false;
  std::vector<KanjiAnswer> kanji;
  for (const std::string& chars : o.queries) {
    s = AnswerKanji(chars, kanjidic, std::numeric_limits<std::size_t>::max(),
                    true, &kanji);
    for (const KanjiAnswer& k : kanji) {
      if (k.found) {
        if (found) std::putchar('\n');
        std::fputs(DescribeKanji(k.details).c_str(), stdout);
        found = true;
      } else {
        std::fflush(stdout);
        std::fprintf(stderr, "LOOKIX: %s: not in %s\n", k.character.c_str(),
                     kanjidic.path().c_str());
      }
    }
    if (!s.ok()) {
      std::fflush(stdout);
      std::fputs(s.Line("LOOKIX").c_str(), stderr);
      return 2;
    }
  }
  return found ? 0 : 1;
}

}  // namespace lookix
