// LOOKIX: looks words up through the index files of an EDICT dictionary,
// and checks the files against the dictionary.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/number.h"
#include "base/program_dir.h"
#include "base/status.h"
#include "base/threads.h"
#include "base/version.h"
#include "check/check.h"
#include "format/line_pieces.h"
#include "kanjidic/kanjidic.h"
#include "lookix/read_text.h"
#include "query/deinflect.h"
#include "query/query.h"
#include "query/rank.h"
#include "query/suggest.h"
#include "reader/file_choice.h"
#include "reader/index_files.h"
#include "reader/index_set.h"
#include "reader/lookup.h"
#include "reading/text_reader.h"
#include "text/encoding.h"
#include "text/entry.h"

namespace lookix {
namespace {

constexpr char kServerName[] = "lookix-serve";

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
    "input) with the readings of its kanji: 漢字[かんじ], or with --html a page\n"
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

// How many entries of a search a terminal shows unless asked for more.
constexpr std::size_t kTerminalEntries = 10;

enum class Output { kLines, kRaw, kOffsets, kCount };

struct Options {
  bool check = false;
  bool kanji = false;
  bool read = false;  // LOOKIX read
  bool html = false;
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
  SetPaths files;                    // as chosen once the options are read
  std::vector<std::string> queries;
};

int UsageError(const std::string& what) {
  std::fprintf(stderr, "LOOKIX: %s\nTry 'LOOKIX --help'.\n", what.c_str());
  return 2;
}

// Sets the option `a` stands for when it is one that takes no value;
// false when it is none of them.
bool SetFlag(std::string_view a, Options* o) {
  if (a == "-c" || a == "--contains") {
    o->contains = true;
  } else if (a == "-r" || a == "--romaji") {
    o->romaji = true;
  } else if (a == "--raw") {
    o->output = Output::kRaw;
  } else if (a == "--offsets") {
    o->output = Output::kOffsets;
  } else if (a == "--count") {
    o->output = Output::kCount;
  } else if (a == "--ranked") {
    o->ranked = true;
  } else if (a == "--dictionary-order") {
    o->ranked = false;
  } else if (a == "--all") {
    o->all = true;
  } else if (a == "--edict") {
    o->edict = true;
  } else if (a == "--no-deinflect") {
    o->deinflect = false;
  } else if (a == "--split") {
    o->split = true;
  } else if (a == "--html") {
    o->html = true;
  } else {
    return false;
  }
  return true;
}

// Returns -1 when the options are good, else the exit status.
int Parse(int argc, char** argv, Options* o) {
  int i = 1;
  if (i < argc && std::strcmp(argv[i], "check") == 0) {
    o->check = true;
    ++i;
  } else if (i < argc && std::strcmp(argv[i], "kanji") == 0) {
    o->kanji = true;
    ++i;
  } else if (i < argc && std::strcmp(argv[i], "read") == 0) {
    o->read = true;
    ++i;
  }
  bool options_end = false;
  for (; i < argc; ++i) {
    std::string_view a = argv[i];
    if (options_end || a.empty() || a[0] != '-' || a == "-") {
      o->queries.emplace_back(a);
      continue;
    }
    if (a == "--") {
      options_end = true;
    } else if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("LOOKIX %s\n", base::kVersion);
      return 0;
    } else if (a == "--first") {
      long n = 0;
      if (i + 1 >= argc || !base::ParseNumber(argv[i + 1], 1, LONG_MAX, &n))
        return UsageError("--first takes a number from 1 up");
      o->first = static_cast<std::size_t>(n);
      ++i;
    } else if (a == "--mecab-dict") {
      if (i + 1 >= argc) return UsageError("option --mecab-dict needs a folder");
      o->mecab_dict = argv[++i];
    } else if (a == "-k") {
      if (i + 1 >= argc) return UsageError("option -k needs a file name");
      o->kanjidic = argv[++i];
    } else if (a == "--set") {
      if (i + 1 >= argc) return UsageError("option --set needs a folder");
      o->named.set = argv[++i];
    } else if (a == "-D" || a == "--dictionaries") {
      if (i + 1 >= argc)
        return UsageError(
            "option -D needs dictionaries: words, names or "
            "computing");
      o->kinds = argv[++i];
    } else if (a == "-d" || a == "-e" || a == "-j") {
      if (i + 1 >= argc)
        return UsageError("option " + std::string(a) + " needs a file name");
      std::optional<std::string>* target = a == "-d"   ? &o->named.dictionary
                                           : a == "-e" ? &o->named.english
                                                       : &o->named.japanese;
      *target = argv[++i];
    } else if (!SetFlag(a, o)) {
      return UsageError("unknown option " + std::string(a));
    }
  }
  if (o->check && !o->queries.empty())
    return UsageError("check takes no query");
  if (o->kanji && o->queries.empty()) return UsageError("no kanji given");
  if (o->read && o->queries.empty())
    return UsageError("read takes a file, or - for standard input");
  if (!o->check && o->queries.empty()) return UsageError("no query given");
  if (!o->kanji && NothingToRead(o->named, SystemIndexDir())) {
    std::fputs(NoIndexHelp(SystemIndexDir()).c_str(), stderr);
    return 2;
  }
  base::Status s = ChooseSet(o->named, SystemIndexDir(), &o->files);
  if (s.ok() && o->kinds) s = SelectKinds(*o->kinds, &o->files);
  if (!s.ok()) {
    std::fputs(s.message().c_str(), stderr);
    return 2;
  }
  return -1;
}

// LOOKIX serve runs the server, a program of its own, so that a look-up
// on the command line never loads the HTTP library and what it brings.
int Serve(int argc, char** argv) {
  std::vector<std::string> candidates;
  if (const std::string here = base::ProgramDir(); !here.empty())
    candidates.push_back(here + kServerName);
  candidates.push_back(std::string(LOOKIX_SERVER_DIR) + "/" + kServerName);
  std::vector<char*> args(argv, argv + argc);
  args.push_back(nullptr);
  for (const std::string& path : candidates) {
    args[0] = const_cast<char*>(path.c_str());
    ::execv(path.c_str(), args.data());
  }
  std::fprintf(stderr, "LOOKIX: serve: can't run %s: %s\n",
               candidates.back().c_str(), std::strerror(errno));
  return 2;
}

// The text of the query that stands for `key`: a word of its split, or
// the query itself.
const std::string& TextOf(const std::vector<Search>& searches,
                          const std::string& key, const std::string& query) {
  for (const Search& s : searches) {
    for (const TextWord& w : s.split)
      if (w.key == key) return w.text;
  }
  return query;
}

// Where the entries go, and how they are drawn there.
struct Screen {
  bool terminal = false;  // standard output is a terminal
  bool colour = false;
};

class Printer {
 public:
  Printer(const Options& o, const Screen& screen, DictionarySet& files)
      : o_(o), screen_(screen), files_(files) {}

  // Prints the lines (offsets, count) of `search` under `name`; with
  // `header`, under a line "==> name <==" (lines only). In a set of
  // several dictionaries, the lines of each stand under a line "==> names
  // <==" (on standard error with --raw, whose output is lines alone).
  base::Status Print(Search& search, const std::string& name, bool header) {
    std::vector<LineRef>& lines = search.lines;
    if (o_.output == Output::kCount) {
      std::printf("%s: %zu\n", name.c_str(), lines.size());
      return base::Status::Ok();
    }
    // A terminal shows the first entries, and says how to see the rest.
    const bool few = screen_.terminal && o_.output == Output::kLines &&
                     !o_.all && o_.first == 0;
    const std::size_t shown = o_.first > 0 ? o_.first
                              : few        ? kTerminalEntries
                                           : lines.size();
    const bool ranked = o_.ranked.value_or(o_.output == Output::kLines ||
                                           o_.output == Output::kRaw);
    if (ranked) Rank(search, files_, &lines, shown);
    const std::size_t more = lines.size() > shown ? lines.size() - shown : 0;
    lines.resize(lines.size() - more);
    if (o_.output == Output::kOffsets) {
      std::printf("%s:", name.c_str());
      for (const LineRef at : lines) {
        if (files_.lone()) {
          std::printf(" %u", at.offset);
        } else {
          std::printf(" %s:%u", files_.part(at.part).name.c_str(), at.offset);
        }
      }
      std::putchar('\n');
      return base::Status::Ok();
    }
    if (header) std::printf("==> %s <==\n", name.c_str());
    text_.clear();
    const bool raw = o_.output == Output::kRaw;
    const bool readable = screen_.terminal && !raw && !o_.edict;
    const bool several = files_.paths().dictionaries.size() > 1;
    EntryStyle style;
    style.colour = screen_.colour;
    std::string utf8;
    int kind = -1;
    for (const LineRef at : lines) {
      const int of = static_cast<int>(files_.part(at.part).kind);
      if (several && of != kind) {
        kind = of;
        const std::string heading = std::string("==> ") +
                                    KindName(files_.part(at.part).kind) +
                                    " <==\n";
        if (raw) {
          Flush();
          std::fflush(stdout);
          std::fputs(heading.c_str(), stderr);
        } else {
          text_ += heading;
        }
      }
      const std::string_view line = files_.Line(at);
      if (raw) {
        text_.append(line);
      } else if (readable) {
        utf8.clear();
        AppendEucJpAsUtf8(line, &utf8);
        text_ += EntryText(utf8, style);
      } else {
        AppendEucJpAsUtf8(line, &text_);
      }
      if (text_.empty() || text_.back() != '\n') text_ += '\n';
    }
    if (few && more > 0)
      text_ += "(" + std::to_string(more) + " more: --all shows " +
               (more == 1 ? "it" : "them all") + ", --first N the first N)\n";
    base::Status s = files_.AfterRead();
    if (s.ok()) Flush();
    return s;
  }

  // Says once which parts of the set could not be read.
  void SayMissing() {
    for (; missing_told_ < files_.missing().size(); ++missing_told_) {
      const MissingPart& m = files_.missing()[missing_told_];
      std::fflush(stdout);
      std::fprintf(stderr,
                   "LOOKIX: the part %s of the set is missing, and its lines "
                   "are not searched: %s\n",
                   m.name.c_str(), m.why.c_str());
    }
  }

  // Says on standard error, after what was printed before.
  static void Say(const std::string& query, const std::string& what) {
    std::fflush(stdout);
    std::fprintf(stderr, "LOOKIX: %s: %s\n", query.c_str(), what.c_str());
  }

 private:
  void Flush() {
    std::fwrite(text_.data(), 1, text_.size(), stdout);
    text_.clear();
  }

  const Options& o_;
  const Screen screen_;
  DictionarySet& files_;
  std::string text_;
  std::size_t missing_told_ = 0;
};

// The look-up options the command line's options ask for: as the page
// reads a query, unless told to take it as typed. Offsets and counts are
// those of the query as typed.
QueryOptions QueryOptionsOf(const Options& o, const Deinflector* deinflector) {
  QueryOptions q;
  q.contains = o.contains;
  q.deinflector = deinflector;
  const bool lines = o.output == Output::kLines || o.output == Output::kRaw;
  const bool as_typed = !o.deinflect || !lines;
  q.romaji = o.romaji   ? Romaji::kOnly
             : as_typed ? Romaji::kNever
                        : Romaji::kUnlessEnglish;
  q.deinflect = as_typed ? Extra::kNever : Extra::kIfNoWord;
  q.split = o.split    ? Extra::kAlways
            : as_typed ? Extra::kNever
                       : Extra::kIfNothingFound;
  return q;
}

// What standard error says of a search before its lines: why it cannot
// find anything, or how the query was read to find it.
void SayHow(const Search& search, const std::vector<Search>& searches,
            const std::string& query, bool latin, const QueryOptions& q) {
  if (!search.not_indexed.empty()) {
    std::fflush(stdout);
    std::fprintf(stderr, "LOOKIX: \"%s\" is not indexed: %s\n", query.c_str(),
                 search.not_indexed.c_str());
  }
  switch (search.as) {
    case SearchKind::kEnglish:
      for (const LeftOut& l : search.left_out) {
        std::fflush(stdout);
        std::fprintf(stderr, "LOOKIX: \"%s\" is not indexed: %s\n",
                     l.word.c_str(), l.why.c_str());
      }
      break;
    case SearchKind::kKana:
      if (latin && q.romaji == Romaji::kUnlessEnglish && !search.key.empty())
        Printer::Say(query, "romaji for " + search.key);
      break;
    case SearchKind::kSplit: {
      std::string words;
      for (const TextWord& w : search.split)
        words += (words.empty() ? "" : " | ") + w.text;
      Printer::Say(query, words);
      if (!search.longest_match_why.empty())
        Printer::Say(query,
                     "the words are the dictionary's longest matches, not "
                     "read by MeCab: " +
                         search.longest_match_why);
      break;
    }
    case SearchKind::kDeinflected:
      Printer::Say(TextOf(searches, search.key, query), HowInflected(search));
      break;
    default:
      break;
  }
}

// The line above a search's lines, when a query has several: the word it
// looks up, and what kind of search it is unless the query's own.
std::string HeaderOf(const Search& search) {
  if (search.as == SearchKind::kHeadword) return "headword " + search.key;
  return search.key;
}

// Says, of a query that found nothing, the nearest words the dictionaries
// hold (query/suggest.h), read from them the first time they are needed.
base::Status SayNearest(const Query& read, Romaji romaji,
                        const std::string& query, DictionarySet& files,
                        SuggesterOnce& suggestions) {
  base::Status s = base::Status::Ok();
  const Suggester* suggester = suggestions.Get(files, &s);
  if (!s.ok()) return s;
  const std::vector<Suggestion> near =
      suggester->ForQuery(read, romaji, kMostEdits, 3);
  if (near.empty()) return s;
  std::string words;
  for (std::size_t i = 0; i < near.size(); ++i)
    words += (i == 0                 ? ""
              : i + 1 == near.size() ? " or "
                                     : ", ") +
             near[i].text;
  Printer::Say(query, "nothing found; did you mean " + words + "?");
  return s;
}

int LookUpAll(const Options& o) {
  DictionarySet files(o.files);
  const Deinflector deinflector;
  // MeCab is opened only when a sentence is to be read.
  const TextReader texts(o.mecab_dict, deinflector);
  QueryOptions q = QueryOptionsOf(o, &deinflector);
  q.texts = &texts;
  const bool lines = o.output == Output::kLines || o.output == Output::kRaw;
  Screen screen;
  screen.terminal = ::isatty(STDOUT_FILENO) == 1;
  const char* no_colour = std::getenv("NO_COLOR");
  screen.colour = screen.terminal && o.output == Output::kLines && !o.edict &&
                  (no_colour == nullptr || *no_colour == '\0');
  bool found_any = false;
  std::vector<Search> searches;
  SuggesterOnce suggestions;
  Printer printer(o, screen, files);
  for (const std::string& query : o.queries) {
    const Query read = ReadQuery(query);
    base::Status s = LookUpQuery(read, q, files, &searches);
    const auto fail = [&](const base::Status& fault) {
      std::fflush(stdout);
      std::fputs(fault.message().c_str(), stderr);
      return 2;
    };
    if (!s.ok()) return fail(s);
    printer.SayMissing();
    // Headers when a query gives several searches with lines to tell
    // apart, or there are several queries.
    std::size_t with_lines = 0;
    for (const Search& found : searches)
      with_lines += found.lines.empty() ? 0 : 1;
    found_any = found_any || with_lines > 0;
    const bool several = o.queries.size() > 1 && lines;
    for (std::size_t i = 0; s.ok() && i < searches.size(); ++i) {
      Search& search = searches[i];
      SayHow(search, searches, query, read.kind == Query::Kind::kLatin, q);
      if (search.as == SearchKind::kSplit) continue;
      if (i == 0) {
        s = printer.Print(search, query, several);
      } else if (!search.lines.empty() || !lines) {
        s = printer.Print(search, HeaderOf(search),
                          lines && (several || with_lines > 1));
      }
    }
    if (s.ok() && with_lines == 0 && lines)
      s = SayNearest(read, q.romaji, query, files, suggestions);
    if (!s.ok()) return fail(s);
  }
  return found_any ? 0 : 1;
}

int KanjiAll(const Options& o) {
  Kanjidic kanjidic;
  base::Status s = kanjidic.Open(ChooseKanjidic(o.kanjidic));
  if (!s.ok()) {
    std::fputs(s.message().c_str(), stderr);
    return 2;
  }
  bool found = false;
  for (const std::string& chars : o.queries) {
    for (std::size_t i = 0; i < chars.size();) {
      char32_t cp;
      const std::size_t n = DecodeUtf8(std::string_view(chars).substr(i), &cp);
      if (n == 0) {
        std::fprintf(stderr, "LOOKIX: \"%s\" is not UTF-8\n", chars.c_str());
        return 2;
      }
      const std::string one = chars.substr(i, n);
      i += n;
      std::string euc, bad;
      KanjiDetails details;
      if (Utf8ToEucJp(one, &euc, &bad) && kanjidic.Find(euc, &details)) {
        if (found) std::putchar('\n');
        std::fputs(DescribeKanji(details).c_str(), stdout);
        found = true;
      } else {
        std::fflush(stdout);
        std::fprintf(stderr, "LOOKIX: %s: not in %s\n", one.c_str(),
                     kanjidic.path().c_str());
      }
    }
  }
  s = kanjidic.AfterRead();
  if (!s.ok()) {
    std::fflush(stdout);
    std::fputs(s.message().c_str(), stderr);
    return 2;
  }
  return found ? 0 : 1;
}

// The dictionary is read on as many threads as the builders scan it.
int CheckAll(const Options& o) {
  CheckScan scan;
  scan.least_slice = SCAN_CHUNK_BYTES;  // set by the build for LOOKIX alone
  base::Status s = base::ScanThreads("LOOKIX: ", &scan.threads);
  if (!s.ok()) {
    std::fputs(s.message().c_str(), stderr);
    return 2;
  }
  CheckRead read;
  const int status = CheckSet(o.files, stdout, stderr, scan, &read);
  // As the builders say how they scanned it.
  const char* report = std::getenv("INDEX_REPORT");
  if (report != nullptr && *report != '\0' && read.slices > 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "LOOKIX: read the dictionary in %zu %s on %zu %s\n",
                 read.slices, read.slices == 1 ? "slice" : "slices",
                 read.threads, read.threads == 1 ? "thread" : "threads");
  }
  return status;
}

int ReadAll(const Options& o) {
  const Deinflector deinflector;
  const TextReader texts(o.mecab_dict, deinflector);
  ReadOptions read;
  read.files = o.queries;
  read.html = o.html;
  return ReadTexts(read, o.files, texts);
}

int Main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "serve") == 0) return Serve(argc, argv);
  Options o;
  int status = Parse(argc, argv, &o);
  // A look-up that asks more memory than there is fails as any other.
  try {
    if (status < 0)
      status = o.check   ? CheckAll(o)
               : o.kanji ? KanjiAll(o)
               : o.read  ? ReadAll(o)
                         : LookUpAll(o);
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    std::fputs("LOOKIX: not enough memory for this look-up\n", stderr);
    status = 2;
  }
  // One way out: whatever was printed must have reached standard output.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "LOOKIX: can't write to standard output: %s\n",
                 std::strerror(errno));
    return 2;
  }
  return status;
}

}  // namespace
}  // namespace lookix

int main(int argc, char** argv) { return lookix::Main(argc, argv); }
