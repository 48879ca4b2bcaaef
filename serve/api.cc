#include "serve/api.h"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "format/line_pieces.h"
#include "lookix/encoding.h"
#include "lookix/entry.h"
#include "lookix/query.h"
#include "lookix/rank.h"

namespace serve {

using lookix::AppendEucJpAsUtf8;
using lookix::Entry;
using lookix::IndexSet;
using lookix::IsUtf8;
using lookix::LeftOut;
using lookix::LookUpQuery;
using lookix::LookupResult;
using lookix::ParseEntry;
using lookix::QueryOptions;
using lookix::Rank;
using lookix::Romaji;
using lookix::Search;
using lookix::SearchKind;
using lookix::SearchKindName;
using lookix::Utf8ToEucJp;

namespace {

using nlohmann::json;

std::string Dump(const json& j) {
  // Converted text is UTF-8 already; replace rather than fail, whatever
  // the dictionary holds.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

ApiAnswer Bad(std::string_view why) { return {400, ErrorJson(why), {}}; }

// The results [start, start + limit) of `offsets`, lines of `dict`.
json Results(const std::vector<std::uint32_t>& offsets, std::string_view dict,
             std::size_t start, std::size_t limit) {
  json results = json::array();
  std::string utf8;
  for (std::size_t i = start; i < offsets.size() && i - start < limit; ++i) {
    const std::uint32_t off = offsets[i];
    utf8.clear();
    AppendEucJpAsUtf8(format::LineAt(dict, off), &utf8);
    Entry e = ParseEntry(utf8);
    results.push_back({{"offset", off},
                       {"headword", e.headword},
                       {"reading", e.reading},
                       {"glosses", e.glosses},
                       {"common", e.common}});
  }
  return results;
}

// A whole number from `low` to `high` in `text`, or false.
bool Number(const std::string& text, long low, long high, long* n) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, *n);
  return !text.empty() && ec == std::errc() && p == end && *n >= low &&
         *n <= high;
}

json SearchJson(const Search& search, std::string_view dict, bool ranked,
                std::size_t start, std::size_t limit) {
  std::vector<std::uint32_t> offsets = search.result.offsets;
  if (ranked) Rank(search, dict, &offsets);
  json j = {{"as", SearchKindName(search.as)},
            {"key", search.key},
            {"total", offsets.size()},
            {"start", start},
            {"results", Results(offsets, dict, start, limit)}};
  if (search.as == SearchKind::kEnglish) {
    j["words"] = search.words;
    json left_out = json::array();
    for (const LeftOut& l : search.left_out)
      left_out.push_back({{"word", l.word}, {"why", l.why}});
    j["left_out"] = std::move(left_out);
  }
  if (!search.result.not_indexed.empty())
    j["not_indexed"] = search.result.not_indexed;
  return j;
}

}  // namespace

std::string ErrorJson(std::string_view message) {
  return Dump(json{{"error", std::string(message)}});
}

ApiAnswer AnswerLookup(const LookupParams& params, IndexSet& files) {
  const std::string* query = params.query;
  if (query == nullptr || query->empty()) return Bad("the query is empty");
  if (query->size() > kMaxQueryBytes) {
    return Bad("the query is longer than 256 bytes");
  }
  if (!IsUtf8(*query)) return Bad("the query is not UTF-8");
  long limit = kDefaultLimit;
  if (params.limit != nullptr && !Number(*params.limit, 1, kMaxLimit, &limit))
    return Bad("limit must be a number from 1 to 1000");
  long start = 0;
  if (params.start != nullptr &&
      !Number(*params.start, 0, std::numeric_limits<std::uint32_t>::max(),
              &start))
    return Bad("start must be a number from 0 up");
  const std::string order = params.order == nullptr ? "rank" : *params.order;
  if (order != "rank" && order != "dictionary")
    return Bad("order must be rank or dictionary");
  const std::string* contains = params.contains;
  QueryOptions options;
  options.contains = contains != nullptr && *contains == "1";
  options.romaji = Romaji::kAlso;

  json searches = json::array();
  std::string euc, bad;
  const std::string normal = lookix::NormalQuery(*query);
  if (!lookix::IsLatinText(normal) && !normal.empty() &&
      !Utf8ToEucJp(normal, &euc, &bad)) {
    // No dictionary line can hold it: nothing found, and why.
    searches.push_back(
        {{"as", "kanji"},
         {"key", normal},
         {"total", 0},
         {"start", start},
         {"results", json::array()},
         {"not_indexed", "the character \"" + bad +
                             "\" has no EUC-JP form, so no dictionary line "
                             "holds it"}});
  } else {
    std::vector<Search> found;
    base::Status s = LookUpQuery(*query, options, files, &found);
    if (!s.ok()) return {503, ErrorJson(kRebuilding), s.message()};
    std::string_view dict;
    (void)files.Dictionary(&dict);
    for (const Search& search : found) {
      searches.push_back(SearchJson(search, dict, order == "rank",
                                    static_cast<std::size_t>(start),
                                    static_cast<std::size_t>(limit)));
    }
    // The lines were read after the look-up: they too must be whole.
    s = files.AfterRead();
    if (!s.ok()) return {503, ErrorJson(kRebuilding), s.message()};
  }
  return {200, Dump(json{{"query", *query}, {"searches", searches}}), {}};
}

}  // namespace serve
