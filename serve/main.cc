// lookix-serve: the look-up page and its API on a local HTTP port, run by
// `LOOKIX serve`. It serves nothing but the page and look-ups in its
// files, and opens them again when a build has replaced them.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/number.h"
#include "base/status.h"
#include "handwriting/recognizer.h"
#include "kanjidic/kanjidic.h"
#include "reader/file_choice.h"
#include "reading/text_reader.h"
#include "serve/access_log.h"
#include "serve/dict/dict.h"
#include "serve/file_set_cache.h"
#include "serve/metrics.h"
#include "serve/routes.h"
#include "serve/transport/listener.h"

namespace serve {
namespace {

using lookix::ChooseSet;
using lookix::NamedFiles;
using lookix::SetPaths;
using lookix::SystemIndexDir;

// Holds the defaults and whatever the command line changes. The optional fields tell an option not
// given from one given: OpenHandwriting, for one, treats a default model that fails otherwise than
// one asked for. `limits.host.loopback_only` is not an option; Main sets it once the listening
// address is known.
struct ServeOptions {
  NamedFiles named;
  std::optional<std::string> kanjidic;  // -k
  SetPaths files;                       // as chosen once the options are read
  std::string address = "127.0.0.1";
  int port = 8080;
  std::optional<int> dict_port;           // DICT too, when set
  std::optional<std::string> access_log;  // a line a request, when set
  // The stroke-order font, or the folder Debian's fonts-kanjistrokeorders
  // puts it in, whatever its version.
  std::string stroke_font = "/usr/share/fonts/truetype/kanjistrokeorders";
  // The handwriting model, when not the one tegaki-zinnia-japanese installs.
  std::optional<std::string> handwriting_model;
  std::string mecab_dict;  // empty: the one mecabrc names
  ServerLimits limits;
};

// Returns the exit status, so that a caller can print and leave in one statement. It is 2, as for
// the other failures to start.
int UsageError(const std::string& what) {
  std::fprintf(stderr, "LOOKIX: serve: %s\nTry 'LOOKIX --help'.\n",
               what.c_str());
  return 2;
}

constexpr char kUsage[] =
    "Usage: LOOKIX serve [options]\n"
    "\n"
    "Serves the look-up page and its API on http://127.0.0.1:8080/ (and DICT\n"
    "when asked), from the files LOOKIX reads (see LOOKIX --help), and opens\n"
    "them again when a build replaces them. Started by systemd's socket\n"
    "activation, it serves on the sockets passed (named http and dict).\n"
    "GET /healthz says whether the files are whole, GET /metrics what it\n"
    "counts, in the Prometheus text format.\n"
    "\n"
    "Options:\n"
    "  -d DICT              the dictionary (default EDICT)\n"
    "  -e FILE              the English index (default GLOSIX.DIC)\n"
    "  -j FILE              the Japanese index (default KANTIX.DIC)\n"
    "  --set DIR            the set of dictionaries in DIR (its SET)\n"
    "  -k FILE              KANJIDIC (default KANJIDIC when the current\n"
    "                       directory holds it, else "
    "/usr/share/edict/kanjidic)\n"
    "  --port N             the port (default 8080; 0 picks a free one)\n"
    "  --dict-port N        serve the DICT protocol (RFC 2229) too, on port N\n"
    "                       (2628 is DICT's; 0 picks a free one), for dict,\n"
    "                       GoldenDict and Emacs\n"
    "  --listen ADDR        the address (default 127.0.0.1)\n"
    "  --allow-host NAME    on loopback, answer requests for NAME too (a\n"
    "                       name of this machine; requests for others are\n"
    "                       refused, so that no other site's page can read\n"
    "                       answers through the browser)\n"
    "  --access-log FILE    a line a request, in the combined log format, to\n"
    "                       FILE (- for standard error); SIGHUP opens it\n"
    "                       again\n"
    "  --handwriting-model FILE\n"
    "                       the model drawn kanji are recognized by (default\n"
    "                       the one tegaki-zinnia-japanese installs)\n"
    "  --mecab-dict DIR     MeCab's dictionary, which reads texts (default the\n"
    "                       one MeCab's mecabrc names)\n"
    "  --stroke-font FILE   the font the page draws stroke order in (default\n"
    "                       the one fonts-kanjistrokeorders installs; a\n"
    "                       folder for its first .ttf)\n"
    "  --max-connections N  connections open at once (default 10000)\n"
    "  --request-timeout S  seconds a request may take to arrive (default 10)\n"
    "  --idle-timeout S     seconds a connection may wait between requests\n"
    "                       (default 30)\n"
    "  -h, --help           show this help\n";

// Takes option `a` with its `value`; the usage error, or empty.
std::string TakeOption(std::string_view a, const std::string& value,
                       ServeOptions* o) {
  // ParseNumber checks the range before `n` is narrowed, so the casts below lose nothing.
  long n = 0;
  if (a == "-d") {
    o->named.dictionary = value;
  } else if (a == "-e") {
    o->named.english = value;
  } else if (a == "-j") {
    o->named.japanese = value;
  } else if (a == "-k") {
    o->kanjidic = value;
  } else if (a == "--set") {
    o->named.set = value;
  } else if (a == "--listen") {
    o->address = value;
  } else if (a == "--allow-host") {
    // May be given several times and adds a name each time; for the other options the last one
    // given wins.
    o->limits.host.allowed.push_back(value);
  } else if (a == "--port") {
    if (!base::ParseNumber(value, 0, 65535, &n))
      return "--port takes a number from 0 to 65535";
    o->port = static_cast<int>(n);
  } else if (a == "--access-log") {
    o->access_log = value;
  } else if (a == "--mecab-dict") {
    o->mecab_dict = value;
  } else if (a == "--stroke-font") {
    o->stroke_font = value;
  } else if (a == "--handwriting-model") {
    o->handwriting_model = value;
  } else if (a == "--dict-port") {
    // 0 still sets the optional, so `--dict-port 0` turns DICT on at a free port, while leaving
    // the option out leaves the field empty.
    if (!base::ParseNumber(value, 0, 65535, &n))
      return "--dict-port takes a number from 0 to 65535";
    o->dict_port = static_cast<int>(n);
  } else if (a == "--max-connections") {
    if (!base::ParseNumber(value, 1, 1000000, &n))
      return "--max-connections takes a number from 1 to 1000000";
    o->limits.max_connections = static_cast<std::size_t>(n);
  } else if (a == "--request-timeout" || a == "--idle-timeout") {
    // The two timeouts share their range and their message; the conditional on the left picks the
    // field to set. Seconds convert to the field's milliseconds, so 30 is kept as 30000.
    if (!base::ParseNumber(value, 1, 3600, &n))
      return std::string(a) + " takes a number of seconds from 1 to 3600";
    (a == "--idle-timeout" ? o->limits.idle_timeout
                           : o->limits.request_timeout) =
        std::chrono::seconds(n);
  } else {
    // Parse looks for this text's first two words to tell an unknown option from one without its
    // value: keep the wording the same in both places.
    return "unknown option " + std::string(a);
  }
  // Empty means taken, so a message for a fault must never be empty.
  return "";
}

// -1 when the options are good, else the exit status. argv[1] is "serve".
int Parse(int argc, char** argv, ServeOptions* o) {
  for (int i = 2; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Tested before a value is looked for, since help takes none. Arguments are read in order: a
    // bad option before `-h` is reported first, and in `-d -h` the `-h` is the value of `-d`.
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      // Help that could not be written, to a full disk for instance, is a failure.
      return std::fflush(stdout) == 0 ? 0 : 2;
    }
    // The last argument has no value after it. TakeOption is tried with an empty one only to learn
    // whether it knows the name: `--foo` gives "unknown option --foo", `--port` gives "option
    // --port needs a value". What the trial stores in `o` does not matter, as Parse returns either
    // way.
    if (i + 1 >= argc) {
      const std::string none = TakeOption(a, "", o);
      return UsageError(none.rfind("unknown option", 0) == 0
                            ? none
                            : "option " + std::string(a) + " needs a value");
    }
    // Steps over the value too, so that the loop goes on at the next option.
    const std::string error = TakeOption(a, argv[++i], o);
    if (!error.empty()) return UsageError(error);
  }
  // Asked only after the loop, because the options that name files may come in any order.
  if (lookix::NothingToRead(o->named, SystemIndexDir())) {
    std::fputs(lookix::NoIndexHelp(SystemIndexDir()).c_str(), stderr);
    return 2;
  }
  base::Status s = ChooseSet(o->named, SystemIndexDir(), &o->files);
  if (!s.ok()) {
    std::fputs(s.Line("LOOKIX").c_str(), stderr);
    return 2;
  }
  // No exit status is negative, so Main can tell "go on" from a status of 0 after the help.
  return -1;
}

std::string Url(const char* scheme, const Server::Bound& b) {
  const bool v6 = b.address.find(':') != std::string::npos;
  return std::string(scheme) + "://" + (v6 ? "[" : "") + b.address +
         (v6 ? "]" : "") + ":" + std::to_string(b.port) + "/";
}

// Listens, says where, and serves until told to stop.
int Serve(const ServeOptions& o, const PassedSockets& passed,
          FileSetCache& files, const handwriting::Recognizer& handwriting,
          AccessLog* log) {
  ::signal(SIGPIPE, SIG_IGN);
  // The counts, the KANJIDIC cache and the text reader are declared before the routes and the
  // server that use them, and so are destroyed after them. Keep this order.
  Metrics metrics;
  // Making the cache only stores the path, so a KANJIDIC that cannot be opened does not stop the
  // start; the fault comes out of Current(), when a request needs the file.
  KanjidicCache kanjidic(lookix::ChooseKanjidic(o.kanjidic));
  // MeCab is opened before the first text, which should not wait for it;
  // without its dictionary texts are cut by the longest match, and said so.
  const lookix::Deinflector deinflector;
  const lookix::TextReader texts(o.mecab_dict, deinflector);
  if (const std::string why = texts.LongestMatchWhy(); !why.empty())
    std::fprintf(stderr,
                 "LOOKIX: warning: texts are cut by the dictionary's longest "
                 "match, not read by MeCab: %s\n",
                 why.c_str());
  Routes routes(files, kanjidic, stderr, metrics, o.stroke_font, texts);
  Server server(routes, o.limits, metrics, log);
  // The server is built on the routes, yet the routes report its open connections in GET /metrics.
  // The callback closes this circle once both exist; without it the gauge would read 0.
  routes.set_open_connections([&server] { return server.open_connections(); });
  routes.set_handwriting(&handwriting);
  Server::Bound http, dict_bound;
  // A passed socket takes the place of the address and port; `passed.http` is negative when there
  // is none. `http` receives where the server really listens, which matters when the port asked
  // for is 0.
  base::Status s = server.Listen({o.address, o.port, passed.http}, &http);
  // The greeting names the program, not the machine: a client learns
  // nothing of where it runs.
  DictService dict(files, kanjidic, "lookix", stderr, &texts);
  // A passed DICT socket turns DICT on even without `--dict-port`; the port 0 given below then
  // only fills the place.
  const bool dict_on = passed.dict >= 0 || o.dict_port.has_value();
  // Tried only when HTTP listens, so that `s` keeps the first failure.
  if (s.ok() && dict_on)
    s = server.ListenDict({o.address, o.dict_port.value_or(0), passed.dict},
                          dict, &dict_bound);
  if (!s.ok()) {
    std::fputs(s.message().c_str(), stderr);
    return 2;
  }
  if (!o.limits.host.loopback_only) {
    std::fprintf(stderr,
                 "LOOKIX: warning: listening on %s: the page is reachable "
                 "from other machines\n",
                 http.address.c_str());
  }
  // Listen() may have lowered the limit to what the open-file limit allows, so this can be
  // compared only after it.
  if (server.max_connections() < o.limits.max_connections) {
    std::fprintf(stderr,
                 "LOOKIX: warning: the open-file limit allows only %zu "
                 "connections\n",
                 server.max_connections());
  }
  // A lone dictionary is named by its own file, a set by the set file in its folder. The two are
  // joined without a separator, so `folder` has to bring its own.
  const std::string what =
      o.files.lone() ? o.files.dictionaries[0].parts[0].files.dictionary
                     : o.files.folder + lookix::kSetFileName;
  // Printed from what was bound, not from the options, so that a free port picked for `--port 0`
  // is shown.
  std::printf("LOOKIX: serving %s at %s\n", what.c_str(),
              Url("http", http).c_str());
  if (dict_on)
    std::printf("LOOKIX: serving DICT at %s\n",
                Url("dict", dict_bound).c_str());
  // Run() does not return until the server is stopped, and output to a pipe is held in a buffer:
  // without the flush, a program that waits for the address would not see it.
  if (std::fflush(stdout) != 0) return 2;
  // SIGHUP: the access log is opened again, as log rotation asks.
  server.Run([log] {
    if (log != nullptr) log->Reopen();
  });
  return 0;
}

// The handwriting model mapped, once for the process. One that is not
// installed leaves handwriting unanswered and the rest served; one that was
// asked for by name, or is there and broken, is a fault (the second only
// warned of).
base::Status OpenHandwriting(const ServeOptions& o,
                             handwriting::Recognizer* recognizer) {
  // From here, a failure to open ends in one of three ways: returned when the option named the
  // model, warned of when the default file exists, silent when it does not.
  const std::string path =
      o.handwriting_model.value_or(handwriting::kDefaultModel);
  base::Status s = recognizer->Open(path);
  if (s.ok() || o.handwriting_model) return s;
  if (::access(path.c_str(), F_OK) == 0)
    std::fprintf(stderr, "LOOKIX: warning: %s",
                 s.message().substr(std::strlen("LOOKIX: ")).c_str());
  // The recognizer is left unopened but still handed to the routes, so that the start goes on.
  return base::Status::Ok();
}

// Starts up in order: options, sockets, host rule, access log, dictionary files, handwriting. A
// failure after the options leaves its reason in `s` and falls through to the one report at the
// end. The log, the files and the recognizer live here, so they outlast Serve, which only borrows
// them.
int Main(int argc, char** argv) {
  ServeOptions o;
  if (int status = Parse(argc, argv, &o); status >= 0) return status;
  const PassedSockets passed = TakePassedSockets();
  // With a passed socket `--listen` has no effect, so the host rule must be judged by the address
  // the socket is bound to.
  const std::string address =
      passed.http >= 0 ? AddressOf(passed.http) : o.address;
  o.limits.host.loopback_only = IsLoopbackAddress(address);
  AccessLog log;
  // Without `--access-log` nothing is opened, and Serve gets a null log, which turns request
  // logging off.
  base::Status s = o.access_log ? log.Open(*o.access_log) : base::Status::Ok();
  if (s.ok()) {
    FileSetCache files(o.files, stderr);
    // Must succeed before Current() is used below, where the result is not tested for null.
    s = files.Open();
    if (s.ok()) {
      // A missing part is only warned of and the rest is served, though GET /healthz answers 503
      // as long as parts are missing.
      for (const lookix::MissingPart& m : files.Current()->files.missing()) {
        std::fprintf(stderr,
                     "LOOKIX: warning: the part %s of the set is missing, and "
                     "its lines are not searched: %s\n",
                     m.name.c_str(), m.why.c_str());
      }
      handwriting::Recognizer handwriting;
      s = OpenHandwriting(o, &handwriting);
      if (s.ok())
        return Serve(o, passed, files, handwriting, log.on() ? &log : nullptr);
    }
  }
  std::fputs(s.Line("LOOKIX").c_str(), stderr);
  return 2;
}

}  // namespace
}  // namespace serve

int main(int argc, char** argv) { return serve::Main(argc, argv); }
