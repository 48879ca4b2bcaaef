/*
 * Turns argv into an Options and decides whether the program goes on. ParseOptions takes a
 * subcommand from the first argument, sorts the rest into queries and options, and passes each
 * option to ReadOption, whose row in kRules sets the field. Choose runs last, because whether the
 * queries suit the command, and which files to use, is known only when the whole line is read.
 * Between these functions -1 means go on, and 0 or more is an exit status to return at once; *o
 * may then be half filled.
 */
#include "lookix/options.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "base/number.h"
#include "base/status.h"
#include "base/version.h"

namespace lookix {

namespace {

// LOOKIX_SYSTEM_INDEX_DIR is joined in as an adjacent literal, so it must be a string literal
// itself. This text is kept by hand: a new row in kRules does not show up here.
constexpr char kUsage[] =
    "Usage: LOOKIX [options] QUERY...\n"
    "       LOOKIX check [options]\n"
    "       LOOKIX kanji [-k FILE] CHARS...\n"
    "       LOOKIX read [--html] [options] FILE...\n"
    "       LOOKIX serve [options]   (its options: LOOKIX serve --help)\n"
    "\n"
    "Looks QUERY up through the index files of an EDICT dictionary and prints\n"
    "the entries found, the word meant first. A query in Latin letters is\n"
    "English (water), or romaji when it is no English word (neko); any other\n"
    "is Japanese, in UTF-8: a word (猫, ねこ), an inflected word (食べた, as\n"
    "past of 食べる) or a sentence (私は猫が好きです, as its words). What a\n"
    "query was read as is said on standard error.\n"
    "On a terminal, each entry is shown as it reads, its codes in words, and\n"
    "only the first 10 of a search; elsewhere, as the dictionary's lines, all\n"
    "of them.\n"
    "'check' compares both index files with the dictionary; 'kanji' prints\n"
    "what KANJIDIC says of each kanji of CHARS; 'serve' serves a look-up\n"
    "page on http://127.0.0.1:8080/; 'read' writes each FILE (- for standard\n"
    "input) with the readings of its kanji: 漢字[かんじ], or with --html a "
    "page\n"
    "of ruby. Texts and sentences are read by MeCab.\n"
    "\n"
    "Options:\n"
    "  -d DICT        the dictionary (default EDICT)\n"
    "  -e FILE        the English index (default GLOSIX.DIC)\n"
    "  -j FILE        the Japanese index (default KANTIX.DIC)\n"
    "      --set DIR  the set of dictionaries in DIR (its SET file)\n"
    "  -D, --dictionaries KINDS  the dictionaries of the set searched,\n"
    "                 between commas: words, names, computing (default all)\n"
    "                 Files no option names come from the current directory\n"
    "                 when it holds them all, else from the system index in\n"
    "                 " LOOKIX_SYSTEM_INDEX_DIR
    " (LOOKIX_INDEX_DIR).\n"
    "  -k FILE        kanji: KANJIDIC (default KANJIDIC when the\n"
    "                 current directory holds it, else "
    "/usr/share/edict/kanjidic)\n"
    "  -c, --contains kanji queries: the headwords that hold the query "
    "anywhere\n"
    "  -r, --romaji   read ASCII queries as romaji only, and look them up as "
    "kana\n"
    "      --all      every entry found, on a terminal too\n"
    "      --first N  only the first N entries (or offsets) of each search\n"
    "      --dictionary-order  the entries in the dictionary's order, not "
    "ranked\n"
    "      --ranked   offsets ranked too, not in the dictionary's order\n"
    "      --edict    the entries as the dictionary's lines, on a terminal "
    "too\n"
    "      --raw      print the lines as their EUC-JP bytes\n"
    "      --offsets  print the line offsets found, one line per query\n"
    "      --count    print the number of lines found, one line per query\n"
    "      --no-deinflect  look queries up as typed only: no inflections, no\n"
    "                 romaji unless -r, no words of a sentence unless --split\n"
    "      --split    a Japanese phrase or sentence: look each word up, even\n"
    "                 when the whole is found\n"
    "      --mecab-dict DIR  MeCab's dictionary, which reads sentences and\n"
    "                 texts (default the one MeCab's mecabrc names)\n"
    "      --html     read: a page of HTML, the readings as ruby\n"
    "  -h, --help     show this help\n"
    "      --version  show the version\n"
    "\n"
    "Colours on a terminal unless NO_COLOR is set.\n"
    "Exit status: 0 when something was found (or all is well), 1 when nothing\n"
    "was (or a problem was found), 2 on an error.\n";

// An option of the table: its names, and how it sets the options.
struct Rule {
  const char* short_name;  // "-c", or null
  const char* long_name;   // "--contains", or null
  // For an option that takes a value, what to say when it has none or a
  // value it cannot take ("%s" is the option as typed); null for a flag.
  const char* needs;
  // Sets the option from its value (null for a flag); false for a value it
  // cannot take.
  bool (*set)(Options* o, const char* value);
};

bool SetKanjidic(Options* o, const char* v) {
  o->kanjidic = v;
  return true;
}

// The lower bound of 1 keeps out 0, which in Options::first means all, so "--first 0" gets the
// row's message and is not taken as no limit.
bool SetFirst(Options* o, const char* v) {
  long n = 0;
  if (!base::ParseNumber(v, 1, LONG_MAX, &n)) return false;
  o->first = static_cast<std::size_t>(n);
  return true;
}

// The options, those that take a value first.
constexpr Rule kRules[] = {
    {nullptr, "--first", "--first takes a number from 1 up", SetFirst},
    {"-k", nullptr, "option %s needs a file name", SetKanjidic},
    {nullptr, "--mecab-dict", "option %s needs a folder",
     [](Options* o, const char* v) {
       o->mecab_dict = v;
       return true;
     }},
    {nullptr, "--set", "option %s needs a folder",
     [](Options* o, const char* v) {
       o->named.set = v;
       return true;
     }},
    {"-D", "--dictionaries",
     "option -D needs dictionaries: words, names or computing",
     [](Options* o, const char* v) {
       // Kept as typed: SelectKinds reads the kinds later, in Choose, once there is a set to pick
       // them from.
       o->kinds = v;
       return true;
     }},
    {"-d", nullptr, "option %s needs a file name",
     [](Options* o, const char* v) {
       o->named.dictionary = v;
       return true;
     }},
    {"-e", nullptr, "option %s needs a file name",
     [](Options* o, const char* v) {
       o->named.english = v;
       return true;
     }},
    {"-j", nullptr, "option %s needs a file name",
     [](Options* o, const char* v) {
       o->named.japanese = v;
       return true;
     }},
    {"-c", "--contains", nullptr,
     [](Options* o, const char*) {
       o->contains = true;
       return true;
     }},
    {"-r", "--romaji", nullptr,
     [](Options* o, const char*) {
       o->romaji = true;
       return true;
     }},
    {nullptr, "--raw", nullptr,
     [](Options* o, const char*) {
       // --raw, --offsets and --count write this one field, so the last one typed wins: "--raw
       // --count" leaves kCount.
       o->output = Output::kRaw;
       return true;
     }},
    {nullptr, "--offsets", nullptr,
     [](Options* o, const char*) {
       o->output = Output::kOffsets;
       return true;
     }},
    {nullptr, "--count", nullptr,
     [](Options* o, const char*) {
       o->output = Output::kCount;
       return true;
     }},
    {nullptr, "--ranked", nullptr,
     [](Options* o, const char*) {
       // Shares its field with --dictionary-order, so the later of the two holds; with neither,
       // the optional stays empty and the default for the kind of output applies.
       o->ranked = true;
       return true;
     }},
    {nullptr, "--dictionary-order", nullptr,
     [](Options* o, const char*) {
       o->ranked = false;
       return true;
     }},
    {nullptr, "--all", nullptr,
     [](Options* o, const char*) {
       o->all = true;
       return true;
     }},
    {nullptr, "--edict", nullptr,
     [](Options* o, const char*) {
       o->edict = true;
       return true;
     }},
    {nullptr, "--no-deinflect", nullptr,
     [](Options* o, const char*) {
       o->deinflect = false;
       return true;
     }},
    {nullptr, "--html", nullptr,
     [](Options* o, const char*) {
       o->html = true;
       return true;
     }},
    {nullptr, "--split", nullptr,
     [](Options* o, const char*) {
       o->split = true;
       return true;
     }},
};

int UsageError(const std::string& what) {
  std::fprintf(stderr, "LOOKIX: %s\nTry 'LOOKIX --help'.\n", what.c_str());
  return 2;
}

// `message` with the option as typed in place of its "%s".
std::string Said(std::string_view message, std::string_view option) {
  std::string said(message);
  // Replaces the first "%s" only; a message without one, such as that of --first, comes back
  // unchanged. For -k the result is "option -k needs a file name".
  if (const std::size_t at = said.find("%s"); at != std::string::npos)
    said.replace(at, 2, option);
  return said;
}

// Names match whole, so "--first=3" and "-kFILE" find no row. The pointer is into the static table
// and stays valid; null means an unknown option.
const Rule* FindRule(std::string_view a) {
  for (const Rule& r : kRules) {
    if ((r.short_name != nullptr && a == r.short_name) ||
        (r.long_name != nullptr && a == r.long_name))
      return &r;
  }
  return nullptr;
}

// Reads the option at argv[*i] (and its value, past which *i is moved);
// -1 when it is good, else the exit status.
int ReadOption(int argc, char** argv, int* i, Options* o) {
  const std::string_view a = argv[*i];
  // Answered before the table is searched, and the status 0 ends the parsing, so Choose is not run
  // and help needs no index files. A bad option typed earlier is still reported first.
  if (a == "-h" || a == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (a == "--version") {
    std::printf("LOOKIX %s\n", base::kVersion);
    return 0;
  }
  const Rule* rule = FindRule(a);
  if (rule == nullptr) return UsageError("unknown option " + std::string(a));
  // A flag's setter is given null and its result is dropped, so it must neither read the value nor
  // count on refusing.
  if (rule->needs == nullptr) {
    rule->set(o, nullptr);
    return -1;
  }
  // The bound is tested first, so that a setter which reads its value is not handed the null at
  // argv[argc]. The next argument is the value whatever it looks like: "-k -r" names a file "-r".
  if (*i + 1 >= argc || !rule->set(o, argv[*i + 1]))
    return UsageError(Said(rule->needs, a));
  // Moves onto the value, and the loop in ParseOptions moves past it: for "-k F neko" with -k at
  // 1, *i becomes 2 here and the loop goes on at 3.
  ++*i;
  return -1;
}

// What the options ask once all are read: their agreement, and the files.
int Choose(Options* o) {
  const bool check = o->command == Command::kCheck;
  const bool kanji = o->command == Command::kKanji;
  // The queries are checked before the files, so a mistyped command line is reported as such even
  // where no index is found.
  if (check && !o->queries.empty()) return UsageError("check takes no query");
  if (kanji && o->queries.empty()) return UsageError("no kanji given");
  if (o->command == Command::kRead && o->queries.empty())
    return UsageError("read takes a file, or - for standard input");
  // Kanji and read without queries have already returned, so only a look-up can fail here.
  if (!check && o->queries.empty()) return UsageError("no query given");
  // The kanji command skips this test, as it prints from KANJIDIC, but ChooseSet below still runs
  // for it.
  if (!kanji && NothingToRead(o->named, SystemIndexDir())) {
    std::fputs(NoIndexHelp(SystemIndexDir()).c_str(), stderr);
    return 2;
  }
  // ChooseSet must come first, as SelectKinds works on the set it fills. Asking s.ok() before the
  // second call keeps the first failure as the one reported.
  base::Status s = ChooseSet(o->named, SystemIndexDir(), &o->set);
  if (s.ok() && o->kinds) s = SelectKinds(*o->kinds, &o->set);
  if (!s.ok()) {
    std::fputs(s.Line("LOOKIX").c_str(), stderr);
    return 2;
  }
  return -1;
}

}  // namespace

int ParseOptions(int argc, char** argv, Options* o) {
  // Starts past the program's name. A subcommand counts only as the first argument: in "-r check"
  // the word is a query, and "-- check" looks it up too.
  int i = 1;
  if (i < argc && std::strcmp(argv[i], "check") == 0) {
    o->command = Command::kCheck;
    ++i;
  } else if (i < argc && std::strcmp(argv[i], "kanji") == 0) {
    o->command = Command::kKanji;
    ++i;
  } else if (i < argc && std::strcmp(argv[i], "read") == 0) {
    o->command = Command::kRead;
    ++i;
  }
  bool options_end = false;
  for (; i < argc; ++i) {
    const std::string_view a = argv[i];
    // The test for empty must precede a[0], which an empty view does not have. A lone "-" is kept
    // as a query because read takes it for standard input. Options may follow queries, until "--"
    // makes all the rest queries, a second "--" included.
    if (options_end || a.empty() || a[0] != '-' || a == "-") {
      o->queries.emplace_back(a);
    } else if (a == "--") {
      options_end = true;
    } else if (const int status = ReadOption(argc, argv, &i, o); status >= 0) {
      // 0 must stop the program too, after --help or --version, hence >= 0 and not > 0.
      return status;
    }
  }
  return Choose(o);
}

}  // namespace lookix
