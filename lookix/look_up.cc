#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "answer/answer.h"
#include "answer/entry.h"
#include "base/number.h"
#include "lookix/subcommands.h"
#include "query/deinflect.h"
#include "reading/text_reader.h"
#include "text/encoding.h"
#include "text/entry.h"
#include "text/wrap.h"

namespace lookix {

namespace {

// How many entries of a search a terminal shows unless asked for more.
constexpr std::size_t kTerminalEntries = 10;

// Where the entries go, and how they are drawn there.
struct Screen {
  bool terminal = false;  // standard output is a terminal
  bool colour = false;
  std::size_t columns = 0;  // its width; 0 where it is no terminal
};

// The width of the terminal standard output is: as the terminal says, or
// COLUMNS where it says none, or 80.
std::size_t TerminalColumns() {
  struct winsize size {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
    return size.ws_col;
  long columns = 0;
  const char* env = std::getenv("COLUMNS");
  if (env != nullptr && base::ParseNumber(env, 1, 10000, &columns))
    return static_cast<std::size_t>(columns);
  return 80;
}

bool PrintsLines(const Options& o) {
  return o.output == Output::kLines || o.output == Output::kRaw;
}

// Whether a terminal shows only the first entries of each search, and
// says how to see the rest.
bool Few(const Options& o, const Screen& screen) {
  return screen.terminal && o.output == Output::kLines && !o.all &&
         o.first == 0;
}

// The answer the command line's options ask for: the query read as the
// page reads it, unless told to take it as typed (offsets and counts are
// those of the query as typed), and the entries a terminal or a pipe
// shows.
AnswerOptions AnswerOptionsOf(const Options& o, const Screen& screen,
                              const Deinflector* deinflector,
                              SuggesterOnce* suggestions) {
  AnswerOptions a;
  a.contains = o.contains;
  a.deinflector = deinflector;
  const bool as_typed = !o.deinflect || !PrintsLines(o);
  a.romaji = o.romaji   ? Romaji::kOnly
             : as_typed ? Romaji::kNever
                        : Romaji::kUnlessEnglish;
  a.deinflect = as_typed ? Extra::kNever : Extra::kAlways;
  a.split = o.split    ? Extra::kAlways
            : as_typed ? Extra::kNever
                       : Extra::kIfNothingFound;
  a.ranked = o.ranked.value_or(PrintsLines(o));
  if (o.output == Output::kCount) {
    a.limit = 0;
  } else if (o.first > 0) {
    a.limit = o.first;
  } else if (Few(o, screen)) {
    a.limit = kTerminalEntries;
  }
  // A look-up that prints lines and finds nothing says what is near.
  if (PrintsLines(o)) {
    a.suggestions = suggestions;
    a.most_suggestions = 3;
  }
  // Only a terminal's entries are read as a learner reads them.
  const bool readable =
      screen.terminal && o.output == Output::kLines && !o.edict;
  a.detail = readable ? Detail::kSenses : Detail::kLines;
  return a;
}

// Says on standard error, after what was printed before.
void Say(const std::string& query, const std::string& what) {
  std::fflush(stdout);
  std::fprintf(stderr, "LOOKIX: %s: %s\n", query.c_str(), what.c_str());
}

void SayNotIndexed(const std::string& what, const std::string& why) {
  std::fflush(stdout);
  std::fprintf(stderr, "LOOKIX: \"%s\" is not indexed: %s\n", what.c_str(),
               why.c_str());
}

// What standard error says of a search before its lines: why it cannot
// find anything, or how the query was read to find it.
void SayHow(const SearchAnswer& a, const std::string& query, bool latin,
            const AnswerOptions& options) {
  const Search& search = a.search;
  if (!search.not_indexed.empty()) SayNotIndexed(query, search.not_indexed);
  switch (search.as) {
    case SearchKind::kEnglish:
      for (const LeftOut& l : search.left_out) SayNotIndexed(l.word, l.why);
      break;
    case SearchKind::kKana:
      if (latin && options.romaji == Romaji::kUnlessEnglish &&
          !search.key.empty())
        Say(query, "romaji for " + search.key);
      break;
    case SearchKind::kDeinflected:
      Say(a.word.empty() ? query : a.word, HowInflected(search));
      break;
    default:
      break;
  }
}

// The words a sentence was read as.
void SayWords(const Answer& answer, const std::string& query) {
  std::string words;
  for (const TextWord& w : answer.words)
    words += (words.empty() ? "" : " | ") + w.text;
  Say(query, words);
  if (!answer.longest_match_why.empty())
    Say(query,
        "the words are the dictionary's longest matches, not read by MeCab: " +
            answer.longest_match_why);
}

// Says, of a query that found nothing, the nearest words the dictionaries
// hold.
void SayNearest(const Answer& answer, const std::string& query) {
  const std::vector<Suggestion>& near = answer.suggestions;
  if (near.empty()) return;
  std::string words;
  for (std::size_t i = 0; i < near.size(); ++i)
    words += (i == 0                 ? ""
              : i + 1 == near.size() ? " or "
                                     : ", ") +
             near[i].text;
  Say(query, "nothing found; did you mean " + words + "?");
}

// The line above a search's lines, when a query has several: the word it
// looks up, and what kind of search it is unless the query's own.
std::string HeaderOf(const Search& search) {
  if (search.as == SearchKind::kHeadword) return "headword " + search.key;
  if (search.rest) return search.key + "…";
  return search.key;
}

class Printer {
 public:
  Printer(const Options& o, const Screen& screen, DictionarySet& set)
      : o_(o), screen_(screen), set_(set) {}

  // Prints the entries (offsets, count) of `search` under `name`; with
  // `header`, under a line "==> name <==" (lines only). In a set of
  // several dictionaries, the lines of each stand under a line "==> names
  // <==" (on standard error with --raw, whose output is lines alone).
  base::Status Print(const SearchAnswer& search, const std::string& name,
                     bool header) {
    if (o_.output == Output::kCount) {
      std::printf("%s: %zu\n", name.c_str(), search.total);
      return base::Status::Ok();
    }
    if (o_.output == Output::kOffsets) {
      PrintOffsets(search, name);
      return base::Status::Ok();
    }
    if (header) std::printf("==> %s <==\n", name.c_str());
    text_.clear();
    PrintLines(search);
    const std::size_t more = search.total - search.count;
    if (Few(o_, screen_) && more > 0)
      text_ += "(" + std::to_string(more) + " more: --all shows " +
               (more == 1 ? "it" : "them all") + ", --first N the first N)\n";
    // The lines were drawn from the files: they must have stayed whole.
    base::Status s = set_.AfterRead();
    if (s.ok()) Flush();
    return s;
  }

  // Says once which parts of the set could not be read.
  void SayMissing(const std::vector<MissingPart>& missing) {
    for (; missing_told_ < missing.size(); ++missing_told_) {
      const MissingPart& m = missing[missing_told_];
      std::fflush(stdout);
      std::fprintf(stderr,
                   "LOOKIX: the part %s of the set is missing, and its lines "
                   "are not searched: %s\n",
                   m.name.c_str(), m.why.c_str());
    }
  }

 private:
  void PrintOffsets(const SearchAnswer& search, const std::string& name) {
    std::printf("%s:", name.c_str());
    for (const LineRef at : search.page()) {
      if (set_.lone()) {
        std::printf(" %u", at.offset);
      } else {
        std::printf(" %s:%u", set_.part(at.part).name.c_str(), at.offset);
      }
    }
    std::putchar('\n');
  }

  // The page's lines: its entries as a learner reads them on a terminal,
  // else the lines as they stand (in UTF-8, or their bytes with --raw).
  void PrintLines(const SearchAnswer& search) {
    const bool raw = o_.output == Output::kRaw;
    const bool several = set_.paths().dictionaries.size() > 1;
    EntryStyle style;
    style.colour = screen_.colour;
    int kind = -1;
    const std::span<const LineRef> page = search.page();
    for (std::size_t i = 0; i < page.size(); ++i) {
      const DictionaryKind of = set_.part(page[i].part).kind;
      if (several && static_cast<int>(of) != kind) {
        kind = static_cast<int>(of);
        Heading(std::string("==> ") + KindName(of) + " <==\n", raw);
      }
      if (i < search.entries.size()) {
        // At the terminal's width, continuations under their sense.
        text_ += WrapText(EntryText(search.entries[i], style), screen_.columns);
      } else if (raw) {
        text_.append(set_.Line(page[i]));
      } else {
        AppendEucJpAsUtf8(set_.Line(page[i]), &text_);
      }
      if (text_.empty() || text_.back() != '\n') text_ += '\n';
    }
  }

  // A dictionary's heading: among the lines, or on standard error where
  // the output is the lines' bytes alone.
  void Heading(const std::string& heading, bool raw) {
    if (!raw) {
      text_ += heading;
      return;
    }
    Flush();
    std::fflush(stdout);
    std::fputs(heading.c_str(), stderr);
  }

  void Flush() {
    std::fwrite(text_.data(), 1, text_.size(), stdout);
    text_.clear();
  }

  const Options& o_;
  const Screen screen_;
  DictionarySet& set_;
  std::string text_;
  std::size_t missing_told_ = 0;
};

// Prints the answer to `query`: how it was read on standard error, each
// search's entries on standard output, under a header when the query has
// several searches with lines to tell apart or there are several queries.
// Fails as the files fail.
base::Status PrintAnswer(const Answer& answer, const std::string& query,
                         const Options& o, const AnswerOptions& options,
                         Printer& printer) {
  const bool lines = PrintsLines(o);
  const bool several = o.queries.size() > 1 && lines;
  std::size_t with_lines = 0;
  for (const SearchAnswer& found : answer.searches)
    with_lines += found.total == 0 ? 0 : 1;
  const bool latin = answer.query.kind == Query::Kind::kLatin;
  base::Status s = base::Status::Ok();
  for (std::size_t i = 0; s.ok() && i <= answer.searches.size(); ++i) {
    if (i == answer.words_at && !answer.words.empty()) SayWords(answer, query);
    if (i == answer.searches.size()) break;
    const SearchAnswer& search = answer.searches[i];
    SayHow(search, query, latin, options);
    if (i == 0) {
      s = printer.Print(search, query, several);
    } else if (search.total > 0 || !lines) {
      s = printer.Print(search, HeaderOf(search.search),
                        lines && (several || with_lines > 1));
    }
  }
  if (s.ok()) SayNearest(answer, query);
  return s;
}

int Fail(const base::Status& fault) {
  std::fflush(stdout);
  std::fputs(fault.Line("LOOKIX").c_str(), stderr);
  return 2;
}

}  // namespace

int LookUpAll(const Options& o) {
  DictionarySet set(o.set);
  const Deinflector deinflector;
  // MeCab is opened only when a sentence is to be read.
  const TextReader texts(o.mecab_dict, deinflector);
  Screen screen;
  screen.terminal = ::isatty(STDOUT_FILENO) == 1;
  if (screen.terminal) screen.columns = TerminalColumns();
  const char* no_colour = std::getenv("NO_COLOR");
  screen.colour = screen.terminal && o.output == Output::kLines && !o.edict &&
                  (no_colour == nullptr || *no_colour == '\0');
  SuggesterOnce suggestions;
  AnswerOptions options =
      AnswerOptionsOf(o, screen, &deinflector, &suggestions);
  options.texts = &texts;
  Printer printer(o, screen, set);
  bool found_any = false;
  for (const std::string& query : o.queries) {
    const Answer answer = AnswerQuery(query, options, set);
    if (!answer.fault.ok()) return Fail(answer.fault);
    // A query no line can hold is no look-up here.
    if (answer.query.kind == Query::Kind::kNoEucJp)
      return Fail(base::Status::Invalid(
          "\"" + query + "\": " + answer.searches[0].search.not_indexed));
    printer.SayMissing(answer.missing);
    found_any = found_any || answer.found();
    base::Status s = PrintAnswer(answer, query, o, options, printer);
    if (!s.ok()) return Fail(s);
  }
  return found_any ? 0 : 1;
}

}  // namespace lookix
