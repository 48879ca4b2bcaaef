#include "serve/routes.h"

#include <new>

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

// `s` with its %-escapes decoded, and '+' as a blank with `plus`; false
// when a '%' is not followed by two hex digits, which is no address at
// all (RFC 3986, section 2.1).
bool Decode(std::string_view s, bool plus, std::string* out) {
  out->clear();
  out->reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '%') {
      const int hi = i + 2 < s.size() ? HexValue(s[i + 1]) : -1;
      const int lo = i + 2 < s.size() ? HexValue(s[i + 2]) : -1;
      if (hi < 0 || lo < 0) return false;
      *out += static_cast<char>(hi * 16 + lo);
      i += 2;
      continue;
    }
    *out += plus && c == '+' ? ' ' : c;
  }
  return true;
}

// The parameters of a look-up, by their names in the request.
constexpr std::pair<const char*, const std::string * LookupParams::*>
    kLookupParams[] = {
        {"q", &LookupParams::query},     {"contains", &LookupParams::contains},
        {"limit", &LookupParams::limit}, {"order", &LookupParams::order},
        {"start", &LookupParams::start}, {"dict", &LookupParams::dict}};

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

bool ParseTarget(std::string_view target, Target* t) {
  const std::size_t q = target.find('?');
  if (!Decode(target.substr(0, q), false, &t->path)) return false;
  if (q == std::string_view::npos) return true;
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (!pair.empty()) {
      const std::size_t eq = pair.find('=');
      std::string name, value;
      if (!Decode(pair.substr(0, eq), true, &name) ||
          (eq != std::string_view::npos &&
           !Decode(pair.substr(eq + 1), true, &value)))
        return false;
      t->params.emplace_back(std::move(name), std::move(value));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return true;
}

Reply ErrorReply(int status, std::string_view message) {
  Reply r;
  r.status = status;
  r.body = ErrorJson(message);
  return r;
}

Reply Routes::Answer(std::string_view method, std::string_view target) {
  // A request that asks more memory than there is fails alone.
  try {
    return AnswerRequest(method, target);
  } catch (const std::bad_alloc&) {
    return ErrorReply(503, "the server is short of memory: try again later");
  }
}

Reply Routes::AnswerRequest(std::string_view method, std::string_view target) {
  if (method != "GET" && method != "HEAD") {
    Reply r = ErrorReply(405, "only GET and HEAD are served");
    r.allow = true;
    return r;
  }
  Target t;
  if (!ParseTarget(target, &t))
    return ErrorReply(400,
                      "the address holds a % that is not followed by two "
                      "hex digits");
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
  if (set == nullptr)
    return ErrorReply(503, files_.Missing() ? kMissing : kRebuilding);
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
    if (set->files.Outdated()) {
      // A build replaced the files under the look-up: open them again.
      std::fputs(answer.fault.c_str(), log_);
      files_.Invalidate(set);
    } else {
      // The files are as they were opened, and one of them is damaged:
      // opening them again would find them so again.
      if (!set->damage_told.exchange(true))
        std::fputs(answer.fault.c_str(), log_);
      answer.status = 500;
      answer.body = ErrorJson(kDamaged);
    }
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
