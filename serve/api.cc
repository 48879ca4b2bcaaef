#include "serve/api.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <vector>

#include "format/line_pieces.h"
#include "lookix/encoding.h"
#include "lookix/entry.h"
#include "lookix/query.h"

namespace serve {

using lookix::AppendEucJpAsUtf8;
using lookix::Entry;
using lookix::IndexSet;
using lookix::IsUtf8;
using lookix::LookUpQuery;
using lookix::LookupResult;
using lookix::ParseEntry;
using lookix::QueryOptions;
using lookix::Romaji;
using lookix::Search;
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

json Results(const LookupResult& result, std::string_view dict, int limit) {
  json results = json::array();
  std::string utf8;
  for (std::uint32_t off : result.offsets) {
    if (static_cast<int>(results.size()) == limit) break;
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

}  // namespace

std::string ErrorJson(std::string_view message) {
  return Dump(json{{"error", std::string(message)}});
}

ApiAnswer AnswerLookup(const std::string* query, const std::string* contains,
                       const std::string* limit, IndexSet& files) {
  if (query == nullptr || query->empty()) return Bad("the query is empty");
  if (query->size() > kMaxQueryBytes) {
    return Bad("the query is longer than 256 bytes");
  }
  if (!IsUtf8(*query)) return Bad("the query is not UTF-8");
  int max = kDefaultLimit;
  if (limit != nullptr) {
    const char* end = limit->data() + limit->size();
    auto [p, ec] = std::from_chars(limit->data(), end, max);
    if (limit->empty() || ec != std::errc() || p != end || max < 1 ||
        max > kMaxLimit) {
      return Bad("limit must be a number from 1 to 1000");
    }
  }
  QueryOptions options;
  options.contains = contains != nullptr && *contains == "1";
  options.romaji = Romaji::kAlso;

  json searches = json::array();
  std::string euc, bad;
  if (static_cast<unsigned char>((*query)[0]) >= 0x80 &&
      !Utf8ToEucJp(*query, &euc, &bad)) {
    // No dictionary line can hold it: nothing found, and why.
    searches.push_back(
        {{"as", "kanji"},
         {"key", *query},
         {"total", 0},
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
      json j = {{"as", SearchKindName(search.as)},
                {"key", search.key},
                {"total", search.result.offsets.size()},
                {"results", Results(search.result, dict, max)}};
      if (!search.result.not_indexed.empty())
        j["not_indexed"] = search.result.not_indexed;
      searches.push_back(std::move(j));
    }
    // The lines were read after the look-up: they too must be whole.
    s = files.AfterRead();
    if (!s.ok()) return {503, ErrorJson(kRebuilding), s.message()};
  }
  return {200, Dump(json{{"query", *query}, {"searches", searches}}), {}};
}

}  // namespace serve
