#include "lookix/query.h"

#include "format/kana_runs.h"
#include "format/kanji_keys.h"
#include "lookix/encoding.h"
#include "lookix/romaji.h"

namespace lookix {

namespace {

base::Status Japanese(std::string_view utf8, std::string_view euc,
                      bool contains, IndexSet& files, Search* search) {
  std::string_view dict;
  const JapaneseIndex* index;
  base::Status s = files.Dictionary(&dict);
  if (s.ok()) s = files.Japanese(&index);
  if (s.ok()) s = LookUpJapanese(euc, contains, dict, *index, &search->result);
  const auto b1 = static_cast<unsigned char>(euc[0]);
  const auto b2 = euc.size() > 1 ? static_cast<unsigned char>(euc[1]) : 0;
  search->as =
      format::KanaGroup(b1, b2) >= 0 ? SearchKind::kKana : SearchKind::kKanji;
  search->key = std::string(utf8);
  return s;
}

base::Status Kana(std::string_view romaji, IndexSet& files,
                  std::vector<Search>* searches) {
  Search search{SearchKind::kKana, "", {}};
  std::string hiragana, euc, bad;
  if (!RomajiToHiragana(romaji, &hiragana) ||
      !Utf8ToEucJp(hiragana, &euc, &bad)) {
    search.result.not_indexed = "it does not read as romaji";
    searches->push_back(std::move(search));
    return base::Status::Ok();
  }
  base::Status s = Japanese(hiragana, euc, false, files, &search);
  searches->push_back(std::move(search));
  return s;
}

}  // namespace

const char* SearchKindName(SearchKind kind) {
  switch (kind) {
    case SearchKind::kEnglish:
      return "english";
    case SearchKind::kKanji:
      return "kanji";
    case SearchKind::kKana:
      break;
  }
  return "kana";
}

base::Status LookUpQuery(std::string_view query, const QueryOptions& options,
                         IndexSet& files, std::vector<Search>* searches) {
  searches->clear();
  base::Status s = base::Status::Ok();
  if (query.empty()) {
    return base::Status::Error("LOOKIX: the query is empty\n");
  }
  if (static_cast<unsigned char>(query[0]) < 0x80) {
    if (options.romaji == Romaji::kOnly) {
      s = Kana(query, files, searches);
    } else {
      Search search{SearchKind::kEnglish, std::string(query), {}};
      std::string_view dict;
      const EnglishIndex* index;
      s = files.Dictionary(&dict);
      if (s.ok()) s = files.English(&index);
      if (s.ok()) s = LookUpEnglish(query, dict, *index, &search.result);
      searches->push_back(std::move(search));
      std::string hiragana;
      if (s.ok() && options.romaji == Romaji::kAlso &&
          RomajiToHiragana(query, &hiragana)) {
        s = Kana(query, files, searches);
      }
    }
  } else {
    std::string euc, bad;
    if (!Utf8ToEucJp(query, &euc, &bad)) {
      return base::Status::Error(base::Format(
          "LOOKIX: \"%.*s\": %s\n", static_cast<int>(query.size()),
          query.data(),
          IsUtf8(query)
              ? ("the character \"" + bad +
                 "\" has no EUC-JP form, so no dictionary line holds it")
                    .c_str()
              : "the query is not UTF-8"));
    }
    searches->push_back({});
    s = Japanese(query, euc, options.contains, files, &searches->back());
  }
  if (s.ok()) s = files.AfterRead();
  return s;
}

}  // namespace lookix
