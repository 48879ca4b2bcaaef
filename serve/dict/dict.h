// The DICT protocol (RFC 2229), the one the dictionary clients people
// already use speak (the dict command, GoldenDict, Emacs): what the server
// says to each command line, whatever carries it. The look-ups are the one
// answer's (answer/answer.h), on the API's open files.
//
// Databases: "words" (EDICT), and where the set holds them "names"
// (ENAMDICT) and "computing" (COMPDIC), and "kanji" (KANJIDIC) when it can
// be read; "*" is all of them, "!" the first, in that order, with a match.
// Strategies: those of serve/dict/match.h (exact, prefix, substring,
// suffix, word, soundex, re), each database searched with a limit of its
// own, and the two of spelling: "." (the default) the word itself, else
// the words the suggestions (query/suggest.h) offer within two edits, and
// "lev" the word and those within one. A match is a key that DEFINE takes
// as the word itself.
//
// DEFINE gives the word itself (serve/dict/define.h), the ranked search
// only when no dictionary has it; a definition is one dictionary line as
// the one answer parsed it, written to be read: the headword, its reading,
// "common", the senses numbered with their labels in words; an inflected
// form, a word of a sentence or romaji say first how they were read
// ("食べました: polite, past of 食べる"). A kanji's definition is what
// `LOOKIX kanji` prints.
//
// Every line sent ends with CRLF; a line of text that begins with "." has
// it doubled, and a text ends with a line of "." alone.
#ifndef SERVE_DICT_DICT_H_
#define SERVE_DICT_DICT_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "query/deinflect.h"
#include "query/query.h"
#include "serve/dict/command.h"
#include "serve/dict/define.h"
#include "serve/dict/match.h"
#include "serve/file_set_cache.h"
#include "serve/kanjidic_cache.h"

namespace serve {

// The most words "." offers for a word it does not find.
inline constexpr std::size_t kMostOffered = 20;

// What a connection has asked for that lasts.
struct DictConnection {
  bool mime = false;  // OPTION MIME: each definition begins with headers
};

struct DictReply {
  std::string text;    // every line ended by CRLF
  bool close = false;  // the connection's last
  int status = 0;      // the code of its first status line
};

// `text` as the protocol sends a text: each of its lines ended by CRLF, one
// that begins with "." given another before it, then a line of "." alone.
void AppendDictText(std::string_view text, std::string* out);

class DictService {
 public:
  // `host` is the name the greeting gives; the faults of the files go to
  // `log`; `texts` reads a sentence (the dictionary's longest match
  // without it).
  DictService(FileSetCache& files, KanjidicCache& kanjidic, std::string host,
              std::FILE* log, const lookix::TextCutter* texts = nullptr);

  // The greeting of a new connection: 220, the capabilities, a msg-id of
  // its own. Safe on many threads.
  std::string Banner();
  // The reply to one command line, its line end taken off. Safe on many
  // threads.
  DictReply Answer(std::string_view line, DictConnection* connection);

  // The reply to a line longer than a command line may be
  // (serve/transport/dict_session.h); the connection closes.
  static DictReply TooLong();

 private:
  using Database = DictDatabase;
  struct Databases;
  struct Found;
  // A command: its words, its number of parameters, HELP's line and what
  // answers it.
  struct Command;
  static const Command kCommands[];

  // The set open now, KANJIDIC, and the databases they make; false while
  // the set cannot be read.
  bool Open(Databases* d);
  // The reply to a look-up that failed, by the fault's kind: a damaged
  // file is told to the log once and to the client each time; files that
  // changed are opened again.
  DictReply Failed(const Databases& d, const base::Status& fault);
  // The answers of the commands of kCommands, each given the command's
  // words, which are as many as its row allows.
  DictReply Define(const std::vector<std::string>& w,
                   DictConnection* connection);
  // The keys that `word` matches by `strategy` in each of the `chosen`
  // databases, in their order, each database's ranked, at most kMaxLimit
  // of each; only the first database's with a match when `first_only`.
  // Fails as the files' reads fail, and for a word the strategy cannot
  // take (KeyMatcher::Start), which the caller tells first.
  // The keys of the words `offered` instead, when it is not null. The
  // names of the databases a cap cut short (KeyMatcher::cut) go to *cut.
  base::Status Matches(const Databases& d,
                       const std::vector<const Database*>& chosen,
                       Strategy strategy, const std::string& word,
                       bool first_only, const std::vector<std::string>* offered,
                       std::vector<Found>* found, std::string* cut);
  // The words the suggestions offer for `word`, best first: within one
  // edit and `word` itself first for `lev`, else within two. Fails as the
  // suggestions cannot be read.
  base::Status Offered(const Databases& d, const std::string& word, bool lev,
                       std::vector<std::string>* offered);
  DictReply Match(const std::vector<std::string>& w, DictConnection*);
  DictReply ShowDb(const std::vector<std::string>& w, DictConnection*);
  DictReply ShowStrat(const std::vector<std::string>& w, DictConnection*);
  DictReply ShowInfo(const std::vector<std::string>& w, DictConnection*);
  DictReply ShowServer(const std::vector<std::string>& w, DictConnection*);
  DictReply Client(const std::vector<std::string>& w, DictConnection*);
  DictReply Option(const std::vector<std::string>& w,
                   DictConnection* connection);
  DictReply StatusOf(const std::vector<std::string>& w, DictConnection*);
  DictReply Help(const std::vector<std::string>& w, DictConnection*);
  DictReply Quit(const std::vector<std::string>& w, DictConnection*);
  DictReply NoLogin(const std::vector<std::string>& w, DictConnection*);
  // The databases one name selects ("*", "!" or one's), false for none.
  bool Select(const Databases& all, const std::string& name,
              std::vector<const Database*>* chosen) const;
  // Opens the databases and selects those `name` names: the reply that
  // says why not, when it cannot.
  std::optional<DictReply> Choose(const std::string& name, Databases* d,
                                  std::vector<const Database*>* chosen);

  FileSetCache& files_;
  KanjidicCache& kanjidic_;
  const std::string host_;
  std::FILE* const log_;
  const lookix::TextCutter* const texts_;
  const lookix::Deinflector deinflector_;
  std::atomic<std::uint64_t> greeted_{0};
};

}  // namespace serve

#endif  // SERVE_DICT_DICT_H_
