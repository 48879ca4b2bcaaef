#include "serve/routes.h"

#include "serve/api.h"
#include "serve/page_files.h"

namespace serve {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `s` with its %-escapes decoded, and '+' as a blank with `plus`; an
// escape that is not two hex digits stays as it stands.
std::string Decode(std::string_view s, bool plus) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '%' && i + 2 < s.size()) {
      const int hi = HexValue(s[i + 1]);
      const int lo = HexValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += plus && c == '+' ? ' ' : c;
  }
  return out;
}

// The parameters of a look-up, by their names in the request.
constexpr std::pair<const char*, const std::string * LookupParams::*>
    kLookupParams[] = {{"q", &LookupParams::query},
                       {"contains", &LookupParams::contains},
                       {"limit", &LookupParams::limit},
                       {"order", &LookupParams::order},
                       {"start", &LookupParams::start}};

Reply Page(std::string_view bytes, const char* type) {
  Reply r;
  r.content_type = type;
  r.body = std::string(bytes);
  r.no_cache = true;
  return r;
}

}  // namespace

const std::string* Target::Param(std::string_view name) const {
  for (const auto& [key, value] : params) {
    if (key == name) return &value;
  }
  return nullptr;
}

Target ParseTarget(std::string_view target) {
  Target t;
  const std::size_t q = target.find('?');
  t.path = Decode(target.substr(0, q), false);
  if (q == std::string_view::npos) return t;
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (!pair.empty()) {
      const std::size_t eq = pair.find('=');
      t.params.emplace_back(Decode(pair.substr(0, eq), true),
                            eq == std::string_view::npos
                                ? std::string()
                                : Decode(pair.substr(eq + 1), true));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return t;
}

Reply ErrorReply(int status, std::string_view message) {
  Reply r;
  r.status = status;
  r.body = ErrorJson(message);
  return r;
}

Reply Routes::Answer(std::string_view method, std::string_view target) {
  if (method != "GET" && method != "HEAD") {
    Reply r = ErrorReply(405, "only GET and HEAD are served");
    r.allow = true;
    return r;
  }
  const Target t = ParseTarget(target);
  if (t.path == "/") return Page(kIndexHtml, "text/html; charset=utf-8");
  if (t.path == "/page.css") return Page(kPageCss, "text/css; charset=utf-8");
  if (t.path == "/page.js")
    return Page(kPageJs, "text/javascript; charset=utf-8");
  if (t.path == "/api/lookup") return Lookup(t);
  if (t.path == "/api/kanji") return Kanji(t);
  return ErrorReply(404, "there is nothing at this path");
}

Reply Routes::Lookup(const Target& target) {
  std::shared_ptr<FileSet> set = files_.Current();
  if (set == nullptr) return ErrorReply(503, kRebuilding);
  // An answer is a function of the files and these parameters alone.
  LookupParams params;
  std::string key;
  for (const auto& [name, field] : kLookupParams) {
    const std::string* value = target.Param(name);
    params.*field = value;
    key += value == nullptr ? std::string("\x01") : *value;
    key += '\0';
  }
  Reply r;
  if (auto kept = set->answers.Find(key)) {
    r.body = *kept;
    return r;
  }
  ApiAnswer answer = AnswerLookup(params, deinflector_, set->files);
  if (answer.status == 503) {
    std::fputs(answer.fault.c_str(), log_);
    files_.Invalidate(set);
  }
  if (answer.status == 200) set->answers.Keep(key, answer.body);
  r.status = answer.status;
  r.body = std::move(answer.body);
  return r;
}

Reply Routes::Kanji(const Target& target) {
  std::string fault;
  const std::shared_ptr<const lookix::Kanjidic> kanjidic =
      kanjidic_.Current(&fault);
  ApiAnswer answer = AnswerKanji(target.Param("c"), kanjidic.get(), fault);
  Reply r;
  r.status = answer.status;
  r.body = std::move(answer.body);
  return r;
}

}  // namespace serve
