/*
 * Turns a typed query into searches of the index files and collects what each finds. LookUpQuery
 * folds and trims the text, then picks a path by script: Latin text goes to the English search,
 * the romaji search or both, and other text is converted to EUC-JP for the Japanese search. Latin
 * text that no index can serve is noted in its own Search, not returned as an error. AfterRead is
 * called on the files only when the lookups before it succeeded.
 */
#include "lookix/query.h"

#include <algorithm>
#include <iterator>

#include "format/kana_runs.h"
#include "format/kanji_keys.h"
#include "lookix/encoding.h"
#include "lookix/romaji.h"
#include "lookix/width.h"

namespace lookix {

namespace {

// `euc` must hold at least one byte, as its first is read whatever the lookup returned. The fields
// that describe the query are filled in on failure too.
base::Status Japanese(std::string_view utf8, std::string euc,
                      const JapaneseMatch& match, IndexSet& files,
                      Search* search) {
  std::string_view dict;
  const JapaneseIndex* index;
  base::Status s = files.Dictionary(&dict);
  if (s.ok()) s = files.Japanese(&index);
  if (s.ok()) s = LookUpJapanese(euc, match, dict, *index, &search->result);
  const auto b1 = static_cast<unsigned char>(euc[0]);
  const auto b2 = euc.size() > 1 ? static_cast<unsigned char>(euc[1]) : 0;
  // The first character alone decides the kind: a query that begins with kana and goes on in kanji
  // counts as kana.
  search->as =
      format::KanaGroup(b1, b2) >= 0 ? SearchKind::kKana : SearchKind::kKanji;
  search->key = std::string(utf8);
  // Moved only here, after the lookup and the two bytes above have read it.
  search->euc = std::move(euc);
  search->match = match;
  return s;
}

// The query read as romaji, looked up as kana.
base::Status Kana(std::string_view romaji, IndexSet& files,
                  std::vector<Search>* searches) {
  Search search{SearchKind::kKana, "", {}, {}, {}, {}, {}};
  std::string hiragana, euc, bad;
  if (!RomajiToHiragana(romaji, &hiragana) ||
      !Utf8ToEucJp(hiragana, &euc, &bad)) {
    // Not an error: the caller gets a Search with an empty key and this reason in place of
    // offsets.
    search.result.not_indexed = "it does not read as romaji";
    searches->push_back(std::move(search));
    return base::Status::Ok();
  }
  JapaneseMatch match;
  match.loose_long_vowels = true;
  base::Status s = Japanese(hiragana, std::move(euc), match, files, &search);
  searches->push_back(std::move(search));
  return s;
}

// The lines that hold every indexed word of the query.
base::Status English(std::string_view query, IndexSet& files,
                     std::vector<Search>* searches) {
  EnglishWords words = ParseEnglishWords(query);
  Search search{SearchKind::kEnglish, std::string(query), {}, {}, {}, {}, {}};
  search.words = std::move(words.all);
  search.left_out = std::move(words.left_out);
  base::Status s = base::Status::Ok();
  if (words.indexed.empty()) {
    // A query of one word gets that word's own reason; with several, no single reason would fit
    // them all.
    search.result.not_indexed =
        search.left_out.size() == 1 && search.words.size() == 1
            ? search.left_out.front().why
        : search.words.empty() ? "only words of the letters a to z are "
                                 "indexed"
                               : "none of its words is indexed";
  } else {
    std::string_view dict;
    const EnglishIndex* index;
    s = files.Dictionary(&dict);
    if (s.ok()) s = files.English(&index);
    LookupResult one;
    for (std::size_t i = 0; s.ok() && i < words.indexed.size(); ++i) {
      s = LookUpEnglish(words.indexed[i], dict, *index,
                        i == 0 ? &search.result : &one);
      if (!s.ok() || i == 0) continue;
      std::vector<std::uint32_t> both;
      // Keeps the lines that hold every word so far: {10, 20, 30} and {20, 30, 40} leave {20, 30}.
      // Both lists must be in ascending order for std::set_intersection.
      std::set_intersection(search.result.offsets.begin(),
                            search.result.offsets.end(), one.offsets.begin(),
                            one.offsets.end(), std::back_inserter(both));
      search.result.offsets = std::move(both);
    }
  }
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

std::string NormalQuery(std::string_view query) {
  // Folding comes before trimming, so that a blank which folding turns into an ASCII space is
  // trimmed as well.
  std::string folded = FoldWidth(query);
  const std::size_t begin = folded.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  const std::size_t end = folded.find_last_not_of(" \t\r\n");
  return folded.substr(begin, end - begin + 1);
}

base::Status LookUpQuery(std::string_view typed, const QueryOptions& options,
                         IndexSet& files, std::vector<Search>* searches) {
  searches->clear();
  const std::string query = NormalQuery(typed);
  if (query.empty()) return base::Status::Error("LOOKIX: the query is empty\n");
  base::Status s = base::Status::Ok();
  if (IsLatinText(query)) {
    if (options.romaji == Romaji::kOnly) {
      s = Kana(query, files, searches);
    } else {
      s = English(query, files, searches);
      std::string hiragana;
      // Romaji is tried here first, so that an English word that does not read as romaji adds no
      // second, failed search.
      if (s.ok() && options.romaji == Romaji::kAlso &&
          RomajiToHiragana(query, &hiragana)) {
        s = Kana(query, files, searches);
      }
    }
  } else {
    std::string euc, bad;
    if (!Utf8ToEucJp(query, &euc, &bad)) {
      // The message quotes the text as typed, not as folded. The string built for it lives until
      // the return expression ends, so its c_str() stays valid while Format reads it.
      return base::Status::Error(base::Format(
          "LOOKIX: \"%.*s\": %s\n", static_cast<int>(typed.size()),
          typed.data(),
          IsUtf8(typed)
              ? ("the character \"" + bad +
                 "\" has no EUC-JP form, so no dictionary line holds it")
                    .c_str()
              : "the query is not UTF-8"));
    }
    JapaneseMatch match;
    match.contains = options.contains;
    searches->push_back({});
    s = Japanese(query, std::move(euc), match, files, &searches->back());
  }
  if (s.ok()) s = files.AfterRead();
  return s;
}

}  // namespace lookix
