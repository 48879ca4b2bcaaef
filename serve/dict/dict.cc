/*
 * Answers the DICT protocol one command line at a time. Answer splits the line into words, finds
 * the row of kCommands that fits them and calls its handler, which returns the whole reply as text
 * and whether to close the connection. A handler that needs dictionaries opens a Databases of its
 * own, which holds the file set and KANJIDIC for as long as the command runs. Faults of reading
 * are looked at after the look-up and before a reply is made of what it found; those of DEFINE and
 * MATCH go through Failed, which can also drop the cached set.
 */
#include "serve/dict/dict.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "base/version.h"
#include "format/edict_line.h"
#include "kanjidic/kanjidic.h"
#include "query/query.h"
#include "query/rank.h"
#include "serve/api/api.h"
#include "serve/dict/define.h"
#include "serve/dict/match.h"
#include "text/encoding.h"
#include "text/entry.h"
#include "text/width.h"

namespace serve {

using lookix::DictionaryKind;
using lookix::LineMatch;
using lookix::LineRef;
using lookix::Search;
using lookix::SearchKind;

// What the server has to answer from, for one command: the set open now
// and KANJIDIC, and the databases they make.
struct DictService::Databases {
  // Shared, so the files under a running command stay open even if the cache lets go of this set
  // meanwhile.
  std::shared_ptr<FileSet> set;
  std::shared_ptr<const lookix::Kanjidic> kanjidic;
  // The chosen databases and the results point into this vector, so it must not grow once Select
  // has run.
  std::vector<Database> all;
};

// One match of MATCH. `database` points into Databases::all, so a Found must not outlive the
// Databases it came from.
struct DictService::Found {
  const Database* database;
  std::string word;
};

namespace {

// The texts are literals because a Database keeps the bare pointer.
const char* DescriptionOf(DictionaryKind kind) {
  switch (kind) {
    case DictionaryKind::kWords:
      return "Japanese-English words (EDICT)";
    case DictionaryKind::kNames:
      return "Japanese names (ENAMDICT)";
    case DictionaryKind::kComputing:
      break;
  }
  return "Japanese-English computing terms (COMPDIC)";
}

// The replies of the RFC, each a status line.
std::string Status(int code, std::string_view text) {
  // The text goes out as it stands, so it must hold no line end: one would split the status line
  // in two.
  return std::to_string(code) + " " + std::string(text) + "\r\n";
}

DictReply Reply(int code, std::string_view text, bool close = false) {
  return {Status(code, text), close, code};
}

// A reply that is a status line, a text and 250.
DictReply TextReply(int code, std::string_view line, std::string_view body) {
  // The order is the protocol's: status line, text with its closing dot, then 250. A client reads
  // up to the dot before it looks for the next status.
  DictReply r = Reply(code, line);
  AppendDictText(body, &r.text);
  r.text += Status(250, "ok");
  return r;
}

// Starts the 501 replies; most callers add a colon or a comma and the detail.
constexpr std::string_view kIllegal = "syntax error, illegal parameters";
constexpr std::string_view kNoDatabase =
    "invalid database, use \"SHOW DB\" for list of databases";

}  // namespace

// Writes `text` as protocol lines and the lone dot that ends them: "a\nb" becomes "a", "b" and
// ".", each with CR LF. An empty text gives the dot alone.
void AppendDictText(std::string_view text, std::string* out) {
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    // A line that already ended in CR LF would otherwise go out with two carriage returns.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line that begins with a dot gets a second one, ".x" going out as "..x", or a line of one
    // dot would end the text early.
    if (!line.empty() && line[0] == '.') *out += '.';
    *out += line;
    *out += "\r\n";
    // The last line had no line feed and is written by now. After a final line feed the loop ends
    // on the empty rest instead, so no blank line is added.
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  *out += ".\r\n";
}

namespace {

// A word as a string of the protocol, as a 151 line and a match give it:
// between double quotes, a double quote in it between single ones (one
// parameter still: strings side by side), for the dict client takes no
// backslash in a reply.
std::string Quoted(std::string_view word) {
  std::string q = "\"";
  for (const char c : word) {
    if (c == '"') {
      // Closes the string, puts the quote between single ones and opens a string again: a"b
      // becomes "a"'"'"b", which SplitCommand too would read as one word.
      q += "\"'\"'\"";
    } else {
      if (c == '\\') q += '\\';
      q += c;
    }
  }
  return q + "\"";
}

// For command, option and strategy names. The cast matters: a byte from 0x80 up could reach
// tolower as a negative number, which it does not allow.
std::string Lower(std::string_view s) {
  std::string l(s);
  for (char& c : l)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return l;
}

// The characters of `utf8`, each once, at most `most`.
std::vector<std::string> Characters(std::string_view utf8, std::size_t most) {
  // A list searched from its start is enough, since `most` bounds its length. For 水と水 it holds 水
  // and と.
  std::vector<std::string> each;
  for (std::size_t i = 0; i < utf8.size() && each.size() < most;) {
    char32_t cp;
    const std::size_t n = lookix::DecodeUtf8(utf8.substr(i), &cp);
    // Bytes that are no UTF-8 character end the walk; going on would add 0 to `i` for ever.
    if (n == 0) break;
    const std::string c(utf8.substr(i, n));
    if (std::find(each.begin(), each.end(), c) == each.end()) each.push_back(c);
    i += n;
  }
  return each;
}

// The strategies, as SHOW STRAT lists them (serve/dict/match.h), and the
// two of spelling, whose words the suggestions offer (query/suggest.h).
enum class Spelling {
  // No suggestions: what the strategy finds is the answer.
  kNone,
  kBest,  // ".": the word itself, else the words 1 or 2 edits away
  kLev,   // the word itself and the words 1 edit away
};
// A row of SHOW STRAT and what MATCH does for it. `name` is in lower case, as Match lowers the
// client's word before it compares.
struct StrategyRow {
  const char* name;
  const char* what;
  Strategy strategy;
  Spelling spelling = Spelling::kNone;
};
// The two rows of spelling carry kExact, which checks the client's word and lets KANJIDIC take
// part; their mended words are matched as a list (KeyMatcher::StartWords). For "." kExact is the
// first search as well.
constexpr StrategyRow kStrategies[] = {
    {".",
     "the best for a word typed by hand: the word itself, else the words "
     "that one or two letters (or kana) mend",
     Strategy::kExact, Spelling::kBest},
    {"exact", "the word itself: a headword or reading, or an English word",
     Strategy::kExact},
    {"prefix", "a headword, reading or English word that begins with it",
     Strategy::kPrefix},
    {"substring", "a headword, reading or English word that holds it",
     Strategy::kSubstring},
    {"suffix", "a headword, reading or English word that ends with it",
     Strategy::kSuffix},
    {"word", "a gloss that holds it as a whole English word", Strategy::kWord},
    {"soundex", "an English word that sounds like it (the same Soundex code)",
     Strategy::kSoundex},
    {"re",
     "a POSIX extended regular expression, any case, on headwords, "
     "readings and glosses",
     Strategy::kRegex},
    {"lev",
     "the word itself, and the words one letter (or kana) away: one put in, "
     "taken out, changed, or two swapped",
     Strategy::kExact, Spelling::kLev},
};

// The 420 of a set that cannot be read now, and why.
DictReply Unavailable(FileSetCache& files) {
  // Both cases are a 420, which tells the client to try later; the cache knows whether the files
  // are absent or being replaced.
  return Reply(420, std::string("server temporarily unavailable: ") +
                        (files.Missing() ? kMissing : kRebuilding));
}

}  // namespace

// `log` must not be null, since Failed writes to it unchecked. `texts` may be: it is passed on to
// DefineWord, which allows that.
DictService::DictService(FileSetCache& files, KanjidicCache& kanjidic,
                         std::string host, std::FILE* log,
                         const lookix::TextCutter* texts)
    : files_(files),
      kanjidic_(kanjidic),
      host_(std::move(host)),
      log_(log),
      texts_(texts) {}

// Counts a greeting each time it is called, so call it once for a connection. The first number is
// the counter's value before the addition; relaxed order is enough, as the numbers need only
// differ.
std::string DictService::Banner() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // Unique by the count and the time; nothing of the process or machine
  // is told to a client.
  const std::string msg_id =
      "<" + std::to_string(greeted_.fetch_add(1, std::memory_order_relaxed)) +
      "." +
      std::to_string(
          std::chrono::duration_cast<std::chrono::seconds>(now).count()) +
      "@" + host_ + ">";
  return Status(220, host_ + " LOOKIX " + base::kVersion +
                         " Japanese-English dictionaries <mime> " + msg_id);
}

// Asks for the connection to be closed, unlike the 500 replies of Answer.
DictReply DictService::TooLong() {
  return Reply(500,
               "syntax error, the command line is longer than 1024 characters",
               true);
}

// A row of the command table. Answer calls `answer` only when the number of words is from `least`
// to `most`, so a handler may index `w` up to `least` - 1 without a check.
struct DictService::Command {
  const char* name;         // lower case, as each word is compared
  const char* sub;          // the second word that selects the row, or null
  std::size_t least, most;  // the words of the line, the command's included
  const char* usage;        // for HELP; null for a row it does not list
  const char* what;
  DictReply (DictService::*answer)(const std::vector<std::string>& w,
                                   DictConnection* connection);
};

namespace {
// The largest size_t, so the test against `most` never refuses a line.
constexpr std::size_t kAny = static_cast<std::size_t>(-1);
}  // namespace

// In HELP's order. A row with `sub` is chosen by its second word too; a
// command with none that fits is given 501, unless a row of its with no
// `sub` takes the rest.
const DictService::Command DictService::kCommands[] = {
    {"define", nullptr, 3, 3, "DEFINE database word", "look a word up",
     &DictService::Define},
    {"match", nullptr, 4, 4, "MATCH database strategy word",
     "list the words that match", &DictService::Match},
    {"show", "db", 2, 2, "SHOW DB", "the databases", &DictService::ShowDb},
    {"show", "databases", 2, 2, nullptr, nullptr, &DictService::ShowDb},
    {"show", "strat", 2, 2, "SHOW STRAT", "the strategies",
     &DictService::ShowStrat},
    {"show", "strategies", 2, 2, nullptr, nullptr, &DictService::ShowStrat},
    {"show", "info", 3, 3, "SHOW INFO database", "what a database is",
     &DictService::ShowInfo},
    {"show", "server", 2, 2, "SHOW SERVER", "what this server is",
     &DictService::ShowServer},
    {"client", nullptr, 1, kAny, "CLIENT info", "say who you are",
     &DictService::Client},
    {"option", "mime", 2, 2, "OPTION MIME", "headers before each definition",
     &DictService::Option},
    {"option", nullptr, 1, kAny, nullptr, nullptr, &DictService::Option},
    {"status", nullptr, 1, 1, "STATUS", "how the server is",
     &DictService::StatusOf},
    {"help", nullptr, 1, 1, "HELP", "this text", &DictService::Help},
    {"quit", nullptr, 1, 1, "QUIT", "close the connection", &DictService::Quit},
    {"auth", nullptr, 1, kAny, nullptr, nullptr, &DictService::NoLogin},
    {"saslauth", nullptr, 1, kAny, nullptr, nullptr, &DictService::NoLogin},
    {"saslresp", nullptr, 1, kAny, nullptr, nullptr, &DictService::NoLogin},
};

// The UTF-8 check comes before the split. Splitting takes out only ASCII blanks, quotes and
// backslashes, so the words the handlers get are UTF-8 too.
DictReply DictService::Answer(std::string_view line,
                              DictConnection* connection) {
  if (!lookix::IsUtf8(line))
    return Reply(501, std::string(kIllegal) + ": the command is not UTF-8");
  std::vector<std::string> w;
  const base::Status split = SplitCommand(line, &w);
  if (!split.ok())
    return Reply(501, std::string(kIllegal) + ": " + split.message());
  // A line of blanks splits without error into no words, and w[0] below needs one.
  if (w.empty()) return Reply(500, "syntax error, command not recognized");
  const std::string command = Lower(w[0]);
  const std::string sub = w.size() > 1 ? Lower(w[1]) : std::string();
  bool named = false;               // a command we know
  // The first such row is kept for its usage: "SHOW INFO" alone fits the row of "info" but has 2
  // words, not 3, and is told to use "SHOW INFO database". "SHOW" alone fits no row and gets the
  // bare 501.
  const Command* misfit = nullptr;  // its row, but for its parameters
  for (const Command& c : kCommands) {
    if (command != c.name) continue;
    named = true;
    if (c.sub != nullptr && sub != c.sub) continue;
    // A wrong count goes on to the later rows instead of failing at once: "OPTION MIME x" misses
    // the row of "mime" by its 3 words and is taken by the general "option" row, which answers
    // 503.
    if (w.size() < c.least || w.size() > c.most) {
      if (misfit == nullptr) misfit = &c;
      continue;
    }
    return (this->*c.answer)(w, connection);
  }
  if (!named) return Reply(500, "syntax error, command not recognized");
  if (misfit != nullptr && misfit->usage != nullptr)
    return Reply(501, std::string(kIllegal) + ", use " + misfit->usage);
  return Reply(501, kIllegal);
}

// Whatever the client says of itself is accepted and not kept.
DictReply DictService::Client(const std::vector<std::string>&,
                              DictConnection*) {
  return Reply(250, "ok");
}

DictReply DictService::Option(const std::vector<std::string>& w,
                              DictConnection* connection) {
  // Both "option" rows lead here, so the words are looked at again. The flag is set on the
  // connection, where Define reads it for later commands.
  if (w.size() == 2 && Lower(w[1]) == "mime") {
    connection->mime = true;
    return Reply(250, "ok - using MIME headers");
  }
  return Reply(503, "command parameter not implemented");
}

DictReply DictService::StatusOf(const std::vector<std::string>&,
                                DictConnection*) {
  // Counts the banners given, those of closed connections included; it is not the number open now.
  return Reply(210, "status: " + std::to_string(greeted_.load()) +
                        " connections greeted");
}

DictReply DictService::Help(const std::vector<std::string>&, DictConnection*) {
  // A first pass finds the widest usage, so that the second can line up the explanations. The
  // widest is MATCH's, 28 characters, so "QUIT" is followed by 28 + 2 - 4 = 26 spaces.
  std::size_t width = 0;
  for (const Command& c : kCommands)
    if (c.usage != nullptr) width = std::max(width, std::strlen(c.usage));
  std::string text;
  for (const Command& c : kCommands) {
    // The rows with no usage have a null `what` as well, which must not reach the std::string
    // below.
    if (c.usage == nullptr) continue;
    text += c.usage;
    text.append(width + 2 - std::strlen(c.usage), ' ');
    text += std::string(c.what) + "\n";
  }
  text +=
      "Databases: * for all, ! for the first with a match. "
      "Strategy . is the best for a word typed by hand.\n";
  return TextReply(113, "help text follows", text);
}

DictReply DictService::Quit(const std::vector<std::string>&, DictConnection*) {
  return Reply(221, "bye", true);
}

DictReply DictService::NoLogin(const std::vector<std::string>&,
                               DictConnection*) {
  return Reply(502, "command not implemented: this server needs no login");
}

// Fills `d` for one command; false when there is no set to read. The order of the pushes is the
// order of SHOW DB, of the results for "*", and of the search for "!".
bool DictService::Open(Databases* d) {
  d->set = files_.Current();
  if (d->set == nullptr) return false;
  for (const DictionaryKind kind :
       {DictionaryKind::kWords, DictionaryKind::kNames,
        DictionaryKind::kComputing}) {
    if (d->set->files.Has(kind))
      d->all.push_back(
          {lookix::KindName(kind), DescriptionOf(kind), false, kind});
  }
  std::string fault;
  // No KANJIDIC is no failure: its database is left out and the dictionaries answer alone. So a
  // "kanji" row in `all` means that `kanjidic` is not null.
  d->kanjidic = kanjidic_.Current(&fault);
  if (d->kanjidic != nullptr)
    d->all.push_back({"kanji", "Kanji (KANJIDIC)", true});
  return true;
}

// "*" and "!" choose the same databases here; stopping at the first with a result is left to
// DefineWord and Matches. Other names must equal the database's, letter case included.
bool DictService::Select(const Databases& d, const std::string& name,
                         std::vector<const Database*>* chosen) const {
  chosen->clear();
  for (const Database& db : d.all) {
    if (name == "*" || name == "!" || name == db.name) chosen->push_back(&db);
  }
  return !chosen->empty();
}

// Returns the reply that refuses the command, or nothing when it may go on. `chosen` then points
// into `d`, which the caller must keep while it uses them.
std::optional<DictReply> DictService::Choose(
    const std::string& name, Databases* d,
    std::vector<const Database*>* chosen) {
  if (!Open(d)) return Unavailable(files_);
  if (!Select(*d, name, chosen)) return Reply(550, kNoDatabase);
  return std::nullopt;
}

// Makes a reply of a fault, and decides whether it is logged and whether the set is dropped. The
// kinds with a case of their own are settled first; only the rest are weighed against a change of
// the files.
DictReply DictService::Failed(const Databases& d, const base::Status& fault) {
  switch (fault.fault()) {
    case base::Fault::kInvalid:
      return Reply(501, std::string(kIllegal) + ": " + fault.message());
    case base::Fault::kDamaged:
      // Opening the files again would find them so again: said once.
      if (!d.set->damage_told.exchange(true))
        std::fputs(fault.Line("LOOKIX").c_str(), log_);
      return Reply(420,
                   std::string("server temporarily unavailable: ") + kDamaged);
    // The work or the memory ran out for this look-up; the set is not at fault, so it is kept and
    // nothing is logged.
    case base::Fault::kShortOfMemory:
    case base::Fault::kTooMuchWork:
      return Reply(420, "server temporarily unavailable: " + fault.message());
    default:
      break;
  }
  // Other faults count as a change too when the files prove outdated, since reading replaced files
  // can fail in ways that do not name the cause.
  if (fault.fault() == base::Fault::kOutdated || d.set->files.Outdated()) {
    // A build replaced the files under the look-up: open them again.
    if (!d.set->change_told.exchange(true))
      std::fputs(fault.Line("LOOKIX").c_str(), log_);
    files_.Invalidate(d.set);
    return Unavailable(files_);
  }
  if (fault.fault() == base::Fault::kMissing) return Unavailable(files_);
  // Not the files' fault (the reader of texts failed on this one): the log
  // hears what, the client that this look-up failed.
  std::fputs(fault.Line("LOOKIX").c_str(), log_);
  return Reply(420,
               "server temporarily unavailable: the look-up failed, try "
               "again");
}

DictReply DictService::Define(const std::vector<std::string>& w,
                              DictConnection* connection) {
  Databases d;
  std::vector<const Database*> chosen;
  if (std::optional<DictReply> no = Choose(w[1], &d, &chosen)) return *no;
  // The databases chosen and the definitions both point into `d`, which therefore lives to the end
  // of the method.
  const Definitions found = DefineWord(w[2], chosen, w[1] == "!", d.set->files,
                                       d.kanjidic.get(), deinflector_, texts_);
  // Must come before the test for no match: a failed look-up comes back with nothing in `found`
  // too, and a 552 would tell the client the word does not exist.
  if (!found.fault.ok()) return Failed(d, found.fault);
  if (found.found.empty()) return Reply(552, "no match");
  DictReply r = Reply(
      150,
      std::to_string(found.found.size()) + " definitions retrieved" +
          (found.nearest ? ", none of them the word itself: the nearest" : ""));
  std::string& text = r.text;
  for (const Definition& def : found.found) {
    text += Status(151, Quoted(def.word) + " " + def.database->name + " " +
                            Quoted(def.database->description));
    // The headers and the blank line that ends them go through AppendDictText with the text, which
    // gives them their CR LF. Each definition ends with its own dot; the 250 comes once, after the
    // last.
    std::string body = def.text;
    if (connection->mime)
      body =
          "Content-type: text/plain; charset=utf-8\n"
          "Content-transfer-encoding: 8bit\n\n" +
          body;
    AppendDictText(body, &text);
  }
  text += Status(250, "ok");
  return r;
}

// Appends the matches of each chosen database to `found`, in order. With `offered` the
// dictionaries are matched against those words instead of `word` by `strategy`. `found` must come
// in empty when `first_only`, or nothing is searched.
base::Status DictService::Matches(const Databases& d,
                                  const std::vector<const Database*>& chosen,
                                  Strategy strategy, const std::string& word,
                                  bool first_only,
                                  const std::vector<std::string>* offered,
                                  std::vector<Found>* found, std::string* cut) {
  lookix::DictionarySet& set = d.set->files;
  for (const Database* db : chosen) {
    if (first_only && !found->empty()) break;
    if (db->kanji) {
      // KANJIDIC is asked only for the kanji in the word, so exact, prefix, substring and suffix
      // give the same there. It reads `word` even when `offered` is given.
      if (d.kanjidic == nullptr || strategy == Strategy::kWord ||
          strategy == Strategy::kSoundex || strategy == Strategy::kRegex)
        continue;
      const lookix::Query query = lookix::ReadQuery(word);
      for (const std::string& c : Characters(query.text, kMaxKanji)) {
        std::string euc, bad;
        lookix::KanjiDetails k;
        // A character with no EUC-JP form cannot be in KANJIDIC and is passed over. `k` is filled
        // but not read: being found is what counts.
        if (lookix::Utf8ToEucJp(c, &euc, &bad) && d.kanjidic->Find(euc, &k))
          found->push_back({db, c});
      }
      continue;
    }
    // A new matcher for each database, so that each has its own ranking and its own limit of
    // kMaxLimit.
    KeyMatcher matcher;
    if (offered != nullptr) {
      matcher.StartWords(*offered);
    } else if (base::Status s = matcher.Start(strategy, word); !s.ok()) {
      return s;
    }
    for (std::size_t i = 0; i < set.size(); ++i) {
      const lookix::DictionarySet::Part& part = set.part(i);
      // A dictionary may be in several parts, all scanned into the one matcher.
      if (part.kind != db->kind || part.missing) continue;
      matcher.Scan(set.DictionaryOf(i), !part.first);
    }
    for (MatchedKey& k : matcher.Ranked(kMaxLimit))
      found->push_back({db, std::move(k.key)});
    if (matcher.cut()) *cut += std::string(cut->empty() ? "" : ", ") + db->name;
  }
  // The scans report nothing themselves, so what `found` holds counts only if this is ok.
  return set.AfterRead();
}

DictReply DictService::Match(const std::vector<std::string>& w,
                             DictConnection*) {
  Databases d;
  std::vector<const Database*> chosen;
  if (std::optional<DictReply> no = Choose(w[1], &d, &chosen)) return *no;
  const std::string name = Lower(w[2]);
  const StrategyRow* row = nullptr;
  for (const StrategyRow& r : kStrategies)
    if (name == r.name) row = &r;
  if (row == nullptr)
    return Reply(551,
                 "invalid strategy, use \"SHOW STRAT\" for a list of "
                 "strategies");
  // Tried before any scan, and also when only KANJIDIC is chosen, where Matches starts no matcher
  // and would let a bad expression pass.
  KeyMatcher probe;  // a word the strategy cannot take is the client's
  if (base::Status s = probe.Start(row->strategy, w[3]); !s.ok())
    return Reply(501, std::string(kIllegal) + ": " + s.message());
  std::vector<Found> found;
  std::string cut;  // the databases whose lines were not all tried
  const bool first_only = w[1] == "!";
  base::Status s = base::Status::Ok();
  // "lev" skips this search, as its offered list begins with the word itself.
  if (row->spelling != Spelling::kLev)
    s = Matches(d, chosen, row->strategy, w[3], first_only, nullptr, &found,
                &cut);
  // The second search, over the mended words. "." comes here only when the word itself gave
  // nothing, "lev" always. With no words offered there is no scan and the reply is 552.
  if (s.ok() && row->spelling != Spelling::kNone && found.empty()) {
    std::vector<std::string> offered;
    s = Offered(d, w[3], row->spelling == Spelling::kLev, &offered);
    if (s.ok() && !offered.empty())
      s = Matches(d, chosen, row->strategy, w[3], first_only, &offered, &found,
                  &cut);
  }
  // A fault wins over matches already gathered, which may come from files that changed.
  if (!s.ok()) return Failed(d, s);
  if (found.empty()) return Reply(552, "no match");
  std::string list;
  // The parentheses make a std::string of the blank and the word first; a name and a literal are
  // both bare pointers and cannot be added.
  for (const Found& f : found)
    list += f.database->name + (" " + Quoted(f.word)) + "\n";
  return TextReply(152,
                   std::to_string(found.size()) + " matches found" +
                       (cut.empty() ? ""
                                    : ", the expression tried on the first " +
                                          std::to_string(kMaxLinesTried) +
                                          " lines of " + cut),
                   list);
}

base::Status DictService::Offered(const Databases& d, const std::string& word,
                                  bool lev, std::vector<std::string>* offered) {
  base::Status s = base::Status::Ok();
  const lookix::Suggester* suggester = d.set->suggestions.Get(d.set->files, &s);
  // Without a suggester the status may still be ok; `offered` is then empty, which Match takes as
  // no match.
  if (suggester == nullptr) return s;
  const lookix::Query query = lookix::ReadQuery(word);
  // "lev" promises the word itself as well. "." does not need it, having already searched for it
  // in vain.
  if (lev) offered->push_back(query.text);
  // "lev" asks for 1 edit and up to kMaxLimit words, "." for up to kMostEdits edits but at most
  // kMostOffered words.
  for (lookix::Suggestion& each : suggester->ForQuery(
           query, lookix::Romaji::kAlso, lev ? 1 : lookix::kMostEdits,
           lev ? kMaxLimit : kMostOffered))
    offered->push_back(std::move(each.text));
  return base::Status::Ok();
}

namespace {

// The lines of part `i` of `set`, its first line's copy aside.
std::size_t LinesOf(const lookix::DictionarySet& set, std::size_t i) {
  const std::string_view dict = set.DictionaryOf(i);
  std::size_t n =
      static_cast<std::size_t>(std::count(dict.begin(), dict.end(), '\n'));
  // A last line without a line feed is a line too. For a later part "h\na\nb" there are 2 line
  // feeds, so 3 lines, and 2 once the copied "h" is taken off.
  if (!dict.empty() && dict.back() != '\n') ++n;
  // The test of `n` keeps an empty part from wrapping round to a huge count.
  if (!set.part(i).first && n > 0) --n;
  return n;
}

// The fields of a dictionary's own first line (what it is, its copyright
// and licence, its date), each a line of `*info`, in UTF-8 with full-width
// letters as ASCII. EDICT's files give them as the glosses of a line
// whose headword is "　？？？"; KANJIDIC's as one line after "#".
void AppendHeader(std::string_view fields, std::string* info) {
  std::string utf8;
  lookix::AppendEucJpAsUtf8(fields, &utf8);
  // The views below look into `utf8`, so it must not change after this.
  utf8 = lookix::FoldWidth(utf8);
  std::string_view rest = utf8;
  while (!rest.empty()) {
    std::string_view field = rest.substr(0, rest.find('/'));
    // Takes the field and its slash; the last field may have no slash, and min keeps the cut
    // within the text. "a/ b //" gives the lines "a" and "b".
    rest.remove_prefix(std::min(rest.size(), field.size() + 1));
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    if (!field.empty()) *info += std::string(field) + "\n";
  }
}

// In the dictionary's own encoding, so that ShowInfo can compare it with a raw headword.
constexpr std::string_view kHeaderHeadword =
    "\xa1\xa1\xa1\xa9\xa1\xa9\xa1\xa9";  // "　？？？" in EUC-JP

}  // namespace

DictReply DictService::ShowDb(const std::vector<std::string>&,
                              DictConnection*) {
  Databases d;
  if (!Open(&d)) return Unavailable(files_);
  // The set opened but holds none of the three dictionaries, and there is no KANJIDIC: a 554, not
  // the 420 of a set that cannot be read.
  if (d.all.empty()) return Reply(554, "no databases present");
  std::string list;
  for (const Database& db : d.all)
    list += std::string(db.name) + " " + Quoted(db.description) + "\n";
  return TextReply(110, std::to_string(d.all.size()) + " databases present",
                   list);
}

// Reads only the table, so it answers even while the dictionaries are unavailable.
DictReply DictService::ShowStrat(const std::vector<std::string>&,
                                 DictConnection*) {
  std::string list;
  for (const StrategyRow& r : kStrategies)
    list += std::string(r.name) + " " + Quoted(r.what) + "\n";
  return TextReply(
      111, std::to_string(std::size(kStrategies)) + " strategies available",
      list);
}

DictReply DictService::ShowServer(const std::vector<std::string>&,
                                  DictConnection*) {
  Databases d;
  // The list of databases needs the set, so this command too gives 420 without one.
  if (!Open(&d)) return Unavailable(files_);
  std::string about = "LOOKIX serve " + std::string(base::kVersion) +
                      ": Japanese-English look-ups, ranked, with "
                      "inflections, romaji and sentences\nDatabases:";
  for (const Database& db : d.all) about += std::string(" ") + db.name;
  about +=
      "\nThe default strategy: . (the word itself, else its spelling mended)\n";
  return TextReply(114, "server information follows", about);
}

DictReply DictService::ShowInfo(const std::vector<std::string>& w,
                                DictConnection*) {
  Databases d;
  if (!Open(&d)) return Unavailable(files_);
  // Looks for the name itself and does not use Select: "*" and "!" name no single database and get
  // 550.
  const Database* db = nullptr;
  for (const Database& each : d.all)
    if (w[2] == each.name) db = &each;
  if (db == nullptr) return Reply(550, kNoDatabase);
  std::string info = std::string(db->description) + "\n";
  if (db->kanji) {
    // Not null here, as Open adds the kanji database only with it.
    AppendHeader(d.kanjidic->header(), &info);
    info += "Kanji: " + std::to_string(d.kanjidic->size()) + "\n";
    return TextReply(112, "database information follows", info);
  }
  lookix::DictionarySet& set = d.set->files;
  std::size_t lines = 0;
  for (std::size_t i = 0; i < set.size(); ++i) {
    if (set.part(i).kind != db->kind || set.part(i).missing) continue;
    // The later parts repeat the first line, so the header is taken from the first part alone,
    // while the lines of all parts are added up.
    if (set.part(i).first) {
      const std::string_view dict = set.DictionaryOf(i);
      const std::string_view first = dict.substr(0, dict.find('\n'));
      // A first line with another headword is an ordinary entry and must not be shown as the
      // header.
      if (format::Headword(first) == kHeaderHeadword)
        AppendHeader(format::GlossFields(first), &info);
    }
    lines += LinesOf(set, i);
  }
  // Checked after the last read and before the reply, so a count or header taken from files that
  // changed is never sent. The set is dropped only when it is outdated; for other faults it is
  // kept.
  if (!set.AfterRead().ok()) {
    if (set.Outdated()) files_.Invalidate(d.set);
    return Unavailable(files_);
  }
  info += "Lines: " + std::to_string(lines) + "\n";
  return TextReply(112, "database information follows", info);
}

}  // namespace serve
