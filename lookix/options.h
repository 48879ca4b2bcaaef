// The command line of LOOKIX: its subcommands (a look-up, kanji, check;
// serve runs the server, a program of its own), its options as a table,
// and what they ask for once read.
#ifndef LOOKIX_OPTIONS_H_
#define LOOKIX_OPTIONS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "reader/dictionary_set.h"
#include "reader/file_choice.h"

namespace lookix {

enum class Command { kLookUp, kKanji, kCheck, kRead };

// How a look-up prints what it found: the lines (as text, or as their
// EUC-JP bytes), their offsets, or their count.
enum class Output { kLines, kRaw, kOffsets, kCount };

struct Options {
  Command command = Command::kLookUp;
  bool html = false;                    // read: a page of ruby
  std::string mecab_dict;               // empty: the one mecabrc names
  std::optional<std::string> kanjidic;  // -k
  bool contains = false;
  bool romaji = false;
  Output output = Output::kLines;
  // Ranked or in the dictionary's order, when asked: entries are ranked
  // unless asked, offsets in the dictionary's order, as scripts read them.
  std::optional<bool> ranked;
  bool all = false;
  bool edict = false;     // the lines as they stand, on a terminal too
  std::size_t first = 0;  // 0: all
  bool deinflect = true;
  bool split = false;
  NamedFiles named;
  std::optional<std::string> kinds;  // -D: the dictionaries searched
  SetPaths set;  // the set of dictionaries, as chosen once the options are read
  std::vector<std::string> queries;
};

// Reads the command line into *o and chooses the files it names. Returns
// -1 when the program is to go on, else its exit status: 0 after --help or
// --version (printed on standard output), 2 after a usage error or files
// that cannot be chosen (said on standard error).
int ParseOptions(int argc, char** argv, Options* o);

}  // namespace lookix

#endif  // LOOKIX_OPTIONS_H_
