#include "serve/routes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "base/fnv.h"
#include "serve/api/api.h"
#include "serve/api/handwriting.h"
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

// A short name of `bytes`, which changes when they do.
std::string VersionOf(std::string_view bytes) {
  char v[20];
  std::snprintf(
      v, sizeof v, "%016llx",
      static_cast<unsigned long long>(base::Fnv1a().Bytes(bytes).value()));
  return v;
}

// `html` with `name` (a path in it, in quotes) replaced by the same with
// ?v=version after it.
std::string Versioned(std::string html, const std::string& name,
                      const std::string& version) {
  const std::string quoted = "\"" + name + "\"";
  const std::size_t at = html.find(quoted);
  if (at != std::string::npos)
    html.replace(at, quoted.size(), "\"" + name + "?v=" + version + "\"");
  return html;
}

// `path`, or the first font of the folder it names.
std::string FontIn(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec)) return path;
  std::vector<std::string> fonts;
  for (const auto& e : std::filesystem::directory_iterator(path, ec)) {
    if (e.path().extension() == ".ttf") fonts.push_back(e.path().string());
  }
  std::sort(fonts.begin(), fonts.end());
  return fonts.empty() ? path : fonts.front();
}

// How long an answer of the API may be kept without asking again: a
// rebuild shows within it, and a cache that asks gets the new answer.
constexpr char kApiCaching[] = "public, max-age=10";

}  // namespace

bool NoneMatchHolds(std::string_view value, std::string_view etag) {
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    std::string_view tag = value.substr(0, comma);
    while (!tag.empty() && (tag.front() == ' ' || tag.front() == '\t'))
      tag.remove_prefix(1);
    while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t'))
      tag.remove_suffix(1);
    // A weak tag is the same tag to If-None-Match.
    if (tag.starts_with("W/")) tag.remove_prefix(2);
    if (tag == "*" || tag == etag) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

Routes::Routes(FileSetCache& files, KanjidicCache& kanjidic, std::FILE* log,
               Metrics& metrics, std::string stroke_font,
               const lookix::TextCutter& texts)
    : files_(files),
      kanjidic_(kanjidic),
      log_(log),
      metrics_(metrics),
      texts_(texts),
      css_version_(VersionOf(kPageCss)),
      js_version_(VersionOf(kPageJs)),
      pad_version_(VersionOf(kPadJs)),
      index_html_(Versioned(Versioned(Versioned(std::string(kIndexHtml),
                                                "/page.css", css_version_),
                                      "/page.js", js_version_),
                            "/pad.js", pad_version_)),
      stroke_font_path_(std::move(stroke_font)) {}

Reply Routes::Asset(const Target& target, std::string_view bytes,
                    const std::string& version, const char* type) const {
  Reply r;
  r.content_type = type;
  r.body = std::string(bytes);
  r.etag = "\"" + version + "\"";
  const std::string* asked = target.Param("v");
  r.cache_control = asked != nullptr && *asked == version
                        ? "public, max-age=31536000, immutable"
                        : "no-cache";
  return r;
}

Reply Routes::Health() {
  std::shared_ptr<FileSet> set = files_.Current();
  if (set == nullptr)
    return ErrorReply(503, files_.Missing() ? kMissing : kRebuilding);
  if (!set->files.missing().empty()) {
    TellMissing(*set);
    return ErrorReply(503, MissingPartWords(set->files.missing().front().name));
  }
  Reply r;
  r.body = "{\"status\":\"ok\"}";
  return r;
}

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

namespace {

// A request that asks more memory than there is fails alone, with this.
Reply ShortOfMemory() {
  return ErrorReply(503, "the server is short of memory: try again later");
}

// An API answer as it is sent: its status and its JSON.
Reply ApiReply(ApiAnswer answer) {
  Reply r;
  r.status = answer.status;
  r.body = std::move(answer.body);
  return r;
}

}  // namespace

const Routes::Entry Routes::kTable[] = {
    {"/", Route::kPage, &Routes::Page},
    {"/page.css", Route::kPage, &Routes::PageCss},
    {"/page.js", Route::kPage, &Routes::PageJs},
    {"/pad.js", Route::kPage, &Routes::PadJs},
    {"/favicon.ico", Route::kPage, &Routes::Icon},
    {"/font/stroke-order.ttf", Route::kPage, &Routes::StrokeFont},
    {"/api/lookup", Route::kLookup, &Routes::Lookup},
    {"/api/kanji", Route::kKanji, &Routes::Kanji},
    {"/api/text", Route::kText, nullptr},  // POST alone (Text)
    {"/api/handwriting", Route::kHandwriting, nullptr},
    {"/healthz", Route::kHealth, &Routes::Health},
    {"/metrics", Route::kMetrics, &Routes::MetricsText},
};

Route RouteOf(std::string_view path) {
  for (const Routes::Entry& e : Routes::kTable) {
    if (path == e.path) return e.route;
  }
  return Route::kOther;
}

Reply Routes::Answer(std::string_view method, std::string_view target) {
  // A request that asks more memory than there is fails alone.
  try {
    return AnswerRequest(method, target);
  } catch (const std::bad_alloc&) {
    return ShortOfMemory();
  }
}

Reply Routes::AnswerRequest(std::string_view method, std::string_view target) {
  Target t;
  const bool parsed = ParseTarget(target, &t);
  if (parsed && t.path == "/api/text") {
    // The text a reader pastes is longer than an address may be.
    Reply r = ErrorReply(405, "a text to read is sent by POST");
    r.allow = "POST";
    return r;
  }
  if (parsed && t.path == "/api/handwriting") {
    Reply r = ErrorReply(405, "a drawing is sent by POST");
    r.allow = "POST";
    return r;
  }
  if (method != "GET" && method != "HEAD") {
    Reply r = ErrorReply(405, "only GET and HEAD are served");
    r.allow = "GET, HEAD";
    return r;
  }
  if (!parsed)
    return ErrorReply(400,
                      "the address holds a % that is not followed by two "
                      "hex digits");
  for (const Entry& e : kTable) {
    if (t.path == e.path && e.handler != nullptr) return (this->*e.handler)(t);
  }
  return ErrorReply(404, "there is nothing at this path");
}

Reply Routes::Page(const Target& t) {
  // The page itself is asked for again each time: it names the others'
  // versions.
  Reply r =
      Asset(t, index_html_, VersionOf(index_html_), "text/html; charset=utf-8");
  r.cache_control = "no-cache";
  return r;
}

Reply Routes::PageCss(const Target& t) {
  return Asset(t, kPageCss, css_version_, "text/css; charset=utf-8");
}

Reply Routes::PageJs(const Target& t) {
  return Asset(t, kPageJs, js_version_, "text/javascript; charset=utf-8");
}

Reply Routes::PadJs(const Target& t) {
  return Asset(t, kPadJs, pad_version_, "text/javascript; charset=utf-8");
}

// The page's icon, at the address browsers ask for one, drawn in SVG.
Reply Routes::Icon(const Target& t) {
  return Asset(t, kIconSvg, VersionOf(kIconSvg), "image/svg+xml");
}

Reply Routes::MetricsText(const Target&) {
  Reply r;
  r.content_type = "text/plain; version=0.0.4; charset=utf-8";
  r.body = metrics_.Text(open_connections_ ? open_connections_() : 0,
                         files_.reloads());
  return r;
}

void Routes::Failed(const std::shared_ptr<FileSet>& set,
                    const ApiAnswer& answer) {
  switch (answer.fault.fault()) {
    case base::Fault::kOutdated:
    case base::Fault::kMissing:
      // A build replaced the files under the look-up: open them again.
      // Told once a set, not once a request that met it.
      if (!set->change_told.exchange(true))
        std::fputs(answer.fault.Line("LOOKIX").c_str(), log_);
      files_.Invalidate(set);
      return;
    case base::Fault::kNone:
    case base::Fault::kInvalid:
    case base::Fault::kNotFound:
    case base::Fault::kShortOfMemory:
    case base::Fault::kTooMuchWork:
      // The request's own, not the files'.
      return;
    case base::Fault::kDamaged:
    case base::Fault::kFailed:
      break;
  }
  // The files are as they were opened, and one of them is damaged: opening
  // them again would find them so again.
  if (!set->damage_told.exchange(true))
    std::fputs(answer.fault.Line("LOOKIX").c_str(), log_);
}

void Routes::TellMissing(FileSet& set) {
  if (set.files.missing().empty() || set.missing_told.exchange(true)) return;
  for (const lookix::MissingPart& m : set.files.missing())
    std::fprintf(log_, "LOOKIX: the part %s of the set is missing: %s\n",
                 m.name.c_str(), m.why.c_str());
}

Reply Routes::Lookup(const Target& target) {
  std::shared_ptr<FileSet> set = files_.Current();
  if (set == nullptr)
    return ErrorReply(503, files_.Missing() ? kMissing : kRebuilding);
  TellMissing(*set);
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
    metrics_.Answer(true);
    r.body = *kept;
    r.etag = set->etag;
    r.cache_control = kApiCaching;
    return r;
  }
  metrics_.Answer(false);
  ApiAnswer answer =
      AnswerLookup(params, deinflector_, set->files, &set->suggestions);
  Failed(set, answer);
  if (answer.status == 200) {
    set->answers.Keep(key, answer.body);
    r.etag = set->etag;
    r.cache_control = kApiCaching;
  }
  r.status = answer.status;
  r.body = std::move(answer.body);
  return r;
}

Reply Routes::Kanji(const Target& target) {
  std::string fault;
  const std::shared_ptr<const lookix::Kanjidic> kanjidic =
      kanjidic_.Current(&fault);
  Reply r = ApiReply(AnswerKanji(target.Param("c"), kanjidic.get(), fault));
  if (r.status == 200) {
    r.etag = EntityTag(base::Fnv1a().Stamp(kanjidic->stamp()).value());
    r.cache_control = kApiCaching;
  }
  return r;
}

Reply Routes::Text(std::string_view body) {
  try {
    std::shared_ptr<FileSet> set = files_.Current();
    if (set == nullptr)
      return ErrorReply(503, files_.Missing() ? kMissing : kRebuilding);
    ApiAnswer answer = AnswerText(body, texts_, set->files);
    // A 500 with no fault of the files: MeCab failed on this text alone.
    if (answer.status == 500 && answer.fault.ok())
      std::fputs("LOOKIX: MeCab could not read a text\n", log_);
    Failed(set, answer);
    return ApiReply(std::move(answer));
  } catch (const std::bad_alloc&) {
    return ShortOfMemory();
  }
}

Reply Routes::Handwriting(std::string_view target, std::string_view body) {
  try {
    Target t;
    if (!ParseTarget(target, &t))
      return ErrorReply(400,
                        "the address holds a % that is not followed by two "
                        "hex digits");
    return ApiReply(AnswerHandwriting(body, t.Param("n"), handwriting_));
  } catch (const std::bad_alloc&) {
    return ShortOfMemory();
  }
}

Reply Routes::StrokeFont() {
  std::shared_ptr<const std::string> font;
  {
    std::lock_guard<std::mutex> lock(stroke_font_mutex_);
    if (stroke_font_ == nullptr) {
      // Read once: the package puts it there and leaves it.
      std::ifstream in(FontIn(stroke_font_path_), std::ios::binary);
      std::ostringstream bytes;
      if (in && (bytes << in.rdbuf()) && in.good())
        stroke_font_ = std::make_shared<const std::string>(bytes.str());
    }
    font = stroke_font_;
  }
  if (font == nullptr)
    return ErrorReply(404,
                      "the stroke-order font is not installed: install the "
                      "package fonts-kanjistrokeorders");
  Reply r;
  r.content_type = "font/ttf";
  r.etag =
      "\"" + VersionOf(stroke_font_path_ + std::to_string(font->size())) + "\"";
  r.cache_control = "public, max-age=86400";
  r.shared_body = std::move(font);
  r.ranges = true;  // a download cut short goes on where it stopped
  return r;
}

}  // namespace serve
