// DICT command lines on any bytes, one a line, answered over the sample
// dictionary as one connection's: each reply a status line of three digits
// first, every line ended by CRLF, and none but QUIT's (221) closes the
// connection. Lines that the connection would not hand on (a bare CR in
// them, or longer than a command line may be) are left out.
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "fuzz/fuzz_util.h"
#include "fuzz/small_set.h"
#include "query/deinflect.h"
#include "reading/text_reader.h"
#include "serve/dict/dict.h"
#include "serve/file_set_cache.h"
#include "serve/kanjidic_cache.h"

namespace {

// The most octets of a line the DICT session hands on, its CRLF included.
constexpr std::size_t kLongestLine = 6144;

struct Service {
  Service()
      : log(std::fopen("/dev/null", "w")),
        files(lookix::LoneDictionary(fuzz_util::BuildSmallSet().files), log, 0),
        kanjidic(fuzz_util::BuildSmallSet().kanjidic),
        texts(std::string(), deinflector),
        dict(files, kanjidic, "fuzz", log, &texts) {
    fuzz_util::Require(files.Open().ok(), "the sample set does not open");
  }
  std::FILE* log;
  serve::FileSetCache files;
  serve::KanjidicCache kanjidic;
  const lookix::Deinflector deinflector;
  const lookix::TextReader texts;
  serve::DictService dict;
};

void CheckReply(const serve::DictReply& r) {
  const std::string& t = r.text;
  fuzz_util::Require(t.size() >= 6 && t.ends_with("\r\n"), "a reply unended");
  fuzz_util::Require(t[0] >= '1' && t[0] <= '5' && t[1] >= '0' && t[1] <= '9' &&
                         t[2] >= '0' && t[2] <= '9' && t[3] == ' ',
                     "a reply that begins with no status");
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\n')
      fuzz_util::Require(i > 0 && t[i - 1] == '\r', "a bare LF in a reply");
    if (t[i] == '\r')
      fuzz_util::Require(i + 1 < t.size() && t[i + 1] == '\n',
                         "a bare CR in a reply");
  }
  fuzz_util::Require(!r.close || t.starts_with("221 "),
                     "a reply that closes the connection unasked");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static Service* service = new Service;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  serve::DictConnection connection;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t lf = bytes.find('\n', at);
    if (lf == std::string_view::npos) lf = bytes.size();
    std::string_view line = bytes.substr(at, lf - at);
    at = lf + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find('\r') != std::string_view::npos ||
        line.size() + 2 > kLongestLine)
      continue;
    const serve::DictReply reply = service->dict.Answer(line, &connection);
    CheckReply(reply);
    if (reply.close) break;
  }
  return 0;
}
