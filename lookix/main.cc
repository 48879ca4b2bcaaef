// LOOKIX: looks words up through the index files of an EDICT dictionary,
// and checks the files against the dictionary.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "lookix/check.h"
#include "lookix/encoding.h"
#include "lookix/index_files.h"
#include "lookix/lookup.h"
#include "store/status.h"
#include "store/version.h"

namespace lookix {
namespace {

constexpr char kUsage[] =
    "Usage: LOOKIX [options] QUERY...\n"
    "       LOOKIX check [options]\n"
    "\n"
    "Looks QUERY up through the index files of an EDICT dictionary and prints\n"
    "the dictionary lines found, in UTF-8. A query of ASCII letters is an\n"
    "English word; any other is Japanese, in UTF-8, and begins with a kanji\n"
    "or a kana. 'check' compares both index files with the dictionary.\n"
    "\n"
    "Options:\n"
    "  -d DICT        the dictionary (default EDICT)\n"
    "  -e FILE        the English index (default GLOSIX.DIC)\n"
    "  -j FILE        the Japanese index (default KANTIX.DIC)\n"
    "  -c, --contains kanji queries: the headwords that hold the query "
    "anywhere\n"
    "      --raw      print the lines as their EUC-JP bytes\n"
    "      --offsets  print the line offsets found, one line per query\n"
    "      --count    print the number of lines found, one line per query\n"
    "  -h, --help     show this help\n"
    "      --version  show the version\n"
    "\n"
    "Exit status: 0 when something was found (or all is well), 1 when nothing\n"
    "was (or a problem was found), 2 on an error.\n";

enum class Output { kLines, kRaw, kOffsets, kCount };

struct Options {
  bool check = false;
  bool contains = false;
  Output output = Output::kLines;
  CheckFiles files{"EDICT", "GLOSIX.DIC", "KANTIX.DIC"};
  std::vector<std::string> queries;
};

int UsageError(const std::string& what) {
  std::fprintf(stderr, "LOOKIX: %s\nTry 'LOOKIX --help'.\n", what.c_str());
  return 2;
}

// Returns -1 when the options are good, else the exit status.
int Parse(int argc, char** argv, Options* o) {
  int i = 1;
  if (i < argc && std::strcmp(argv[i], "check") == 0) {
    o->check = true;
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
      std::printf("LOOKIX %s\n", store::kVersion);
      return 0;
    } else if (a == "-c" || a == "--contains") {
      o->contains = true;
    } else if (a == "--raw") {
      o->output = Output::kRaw;
    } else if (a == "--offsets") {
      o->output = Output::kOffsets;
    } else if (a == "--count") {
      o->output = Output::kCount;
    } else if (a == "-d" || a == "-e" || a == "-j") {
      if (i + 1 >= argc)
        return UsageError("option " + std::string(a) + " needs a file name");
      std::string* target = a == "-d"   ? &o->files.dictionary
                            : a == "-e" ? &o->files.english
                                        : &o->files.japanese;
      *target = argv[++i];
    } else {
      return UsageError("unknown option " + std::string(a));
    }
  }
  if (o->check && !o->queries.empty())
    return UsageError("check takes no query");
  if (!o->check && o->queries.empty()) return UsageError("no query given");
  return -1;
}

// The files a look-up needs, each opened when first needed.
class Files {
 public:
  explicit Files(const CheckFiles& names) : names_(names) {}
  store::Status Dictionary(std::string_view* dict) {
    store::Status s = OpenOnce(dict_, dict_open_, names_.dictionary);
    *dict = dict_.bytes();
    return s;
  }
  store::Status English(const EnglishIndexFile** index) {
    *index = &english_;
    return OpenOnce(english_, english_open_, names_.english);
  }
  store::Status Japanese(const JapaneseIndexFile** index) {
    *index = &japanese_;
    return OpenOnce(japanese_, japanese_open_, names_.japanese);
  }

 private:
  template <typename File>
  static store::Status OpenOnce(File& file, bool& open,
                                const std::string& path) {
    if (open) return store::Status::Ok();
    store::Status s = file.Open(path);
    open = s.ok();
    return s;
  }

  const CheckFiles& names_;
  MappedFile dict_;
  bool dict_open_ = false;
  EnglishIndexFile english_;
  bool english_open_ = false;
  JapaneseIndexFile japanese_;
  bool japanese_open_ = false;
};

store::Status LookUp(const std::string& query, const Options& o, Files& files,
                     LookupResult* result) {
  std::string_view dict;
  store::Status s = files.Dictionary(&dict);
  if (!s.ok()) return s;
  if (static_cast<unsigned char>(query[0]) < 0x80) {
    const EnglishIndexFile* index;
    s = files.English(&index);
    if (s.ok()) s = LookUpEnglish(query, dict, *index, result);
    return s;
  }
  std::string euc, bad;
  if (!Utf8ToEucJp(query, &euc, &bad)) {
    return store::Status::Error(
        store::Format("LOOKIX: \"%s\": the character \"%s\" has no EUC-JP "
                      "form, so no dictionary line holds it\n",
                      query.c_str(), bad.c_str()));
  }
  const JapaneseIndexFile* index;
  s = files.Japanese(&index);
  if (s.ok()) s = LookUpJapanese(euc, o.contains, dict, *index, result);
  return s;
}

int Main(int argc, char** argv) {
  Options o;
  int status = Parse(argc, argv, &o);
  if (status >= 0) return status;
  if (o.check) return Check(o.files, stdout, stderr);

  Files files(o.files);
  bool found_any = false;
  for (const std::string& query : o.queries) {
    LookupResult result;
    store::Status s = LookUp(query, o, files, &result);
    if (!s.ok()) {
      std::fflush(stdout);
      std::fputs(s.message().c_str(), stderr);
      return 2;
    }
    if (!result.not_indexed.empty()) {
      std::fprintf(stderr, "LOOKIX: \"%s\" is not indexed: %s\n", query.c_str(),
                   result.not_indexed.c_str());
    }
    found_any = found_any || !result.offsets.empty();
    if (o.output == Output::kCount) {
      std::printf("%s: %zu\n", query.c_str(), result.offsets.size());
      continue;
    }
    if (o.output == Output::kOffsets) {
      std::printf("%s:", query.c_str());
      for (std::uint32_t off : result.offsets) std::printf(" %u", off);
      std::putchar('\n');
      continue;
    }
    if (o.queries.size() > 1) std::printf("==> %s <==\n", query.c_str());
    std::string_view dict;
    (void)files.Dictionary(&dict);
    std::string text;
    for (std::uint32_t off : result.offsets) {
      std::string_view line = LineAt(dict, off);
      if (o.output == Output::kRaw) {
        text.append(line);
      } else {
        AppendEucJpAsUtf8(line, &text);
      }
      if (text.empty() || text.back() != '\n') text += '\n';
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("LOOKIX: cannot write to standard output\n", stderr);
    return 2;
  }
  return found_any ? 0 : 1;
}

}  // namespace
}  // namespace lookix

int main(int argc, char** argv) { return lookix::Main(argc, argv); }
