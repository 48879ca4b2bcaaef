#include "query/query.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <tuple>
#include <utility>

#include "format/edict_line.h"
#include "format/gloss_words.h"
#include "format/kana_runs.h"
#include "format/kanji_keys.h"
#include "format/line_pieces.h"
#include "reader/scan.h"
#include "text/encoding.h"
#include "text/kana.h"
#include "text/romaji.h"
#include "text/width.h"

namespace lookix {

namespace {

// The lines `search` finds in each part of `set` of the `kinds` asked for
// that can be read, as `find(files, &offsets)` finds them in one: in the
// set's order.
template <typename Find>
base::Status InEveryPart(DictionarySet& set, std::uint32_t kinds,
                         Search* search, Find&& find) {
  base::Status s = base::Status::Ok();
  LookupResult one;
  for (std::size_t i = 0; s.ok() && i < set.size(); ++i) {
    if ((KindBit(set.part(i).kind) & kinds) == 0 ||
        !set.Use(i, &s, [&](IndexSet& files) { return find(files, &one); }))
      continue;
    for (const std::uint32_t at : one.offsets) {
      const LineRef ref{static_cast<std::uint32_t>(i), at};
      if (set.Counts(ref)) search->lines.push_back(ref);
    }
    if (search->not_indexed.empty()) search->not_indexed = one.not_indexed;
  }
  return s;
}

// The headwords that begin with `folded` (FoldHeadword), or are it unless
// `prefix`: those the Japanese index leaves out.
base::Status Headwords(std::string_view utf8, std::string_view folded,
                       bool prefix, DictionarySet& set, std::uint32_t kinds,
                       Search* search) {
  search->as = SearchKind::kHeadword;
  search->key = std::string(utf8);
  search->euc = std::string(folded);
  return InEveryPart(set, kinds, search,
                     [&](IndexSet& files, LookupResult* found) {
                       const OtherHeads* others;
                       base::Status s = files.Others(&others);
                       if (s.ok()) others->Find(folded, prefix, found);
                       return s;
                     });
}

base::Status Japanese(std::string_view utf8, std::string_view euc,
                      const JapaneseMatch& match, DictionarySet& set,
                      std::uint32_t kinds, Search* search) {
  if (!IndexedHeadStart(euc))
    return Headwords(utf8, FoldHeadword(euc), true, set, kinds, search);
  base::Status s = InEveryPart(
      set, kinds, search, [&](IndexSet& files, LookupResult* found) {
        const KanaHeads* heads;
        base::Status s = files.Heads(&heads);
        if (s.ok()) s = LookUpJapanese(euc, match, *heads, found);
        return s;
      });
  const auto b1 = static_cast<unsigned char>(euc[0]);
  const auto b2 = euc.size() > 1 ? static_cast<unsigned char>(euc[1]) : 0;
  search->as =
      format::KanaGroup(b1, b2) >= 0 ? SearchKind::kKana : SearchKind::kKanji;
  search->key = std::string(utf8);
  search->euc = std::string(euc);
  search->match = match;
  return s;
}

// The query read as romaji, looked up as kana.
base::Status Kana(const Query& query, DictionarySet& set, std::uint32_t kinds,
                  std::vector<Search>* searches) {
  Search search;
  search.as = SearchKind::kKana;
  if (query.kana_euc.empty()) {
    search.not_indexed = "it does not read as romaji";
    searches->push_back(std::move(search));
    return base::Status::Ok();
  }
  JapaneseMatch match;
  match.loose_long_vowels = true;
  base::Status s =
      Japanese(query.kana, query.kana_euc, match, set, kinds, &search);
  searches->push_back(std::move(search));
  return s;
}

// The lines that hold every indexed word of the query.
base::Status English(std::string_view query, DictionarySet& set,
                     std::uint32_t kinds, std::vector<Search>* searches) {
  EnglishWords words = ParseEnglishWords(query);
  Search search;
  search.as = SearchKind::kEnglish;
  search.key = std::string(query);
  search.words = std::move(words.all);
  search.left_out = std::move(words.left_out);
  base::Status s = base::Status::Ok();
  if (search.words.empty()) {
    search.not_indexed = "only words of the letters a to z are indexed";
  } else if (words.indexed.empty()) {
    // Short words and stop words alone: read the dictionary for them.
    search.left_out.clear();
    s = InEveryPart(set, kinds, &search,
                    [&](IndexSet& files, LookupResult* found) {
                      std::string_view dict;
                      base::Status s = files.Dictionary(&dict);
                      if (s.ok()) s = ScanGlossWords(dict, search.words, found);
                      return s;
                    });
  } else {
    s = InEveryPart(
        set, kinds, &search, [&](IndexSet& files, LookupResult* found) {
          std::string_view dict;
          const EnglishIndex* index;
          base::Status s = files.Dictionary(&dict);
          if (s.ok()) s = files.English(&index);
          LookupResult one;
          for (std::size_t i = 0; s.ok() && i < words.indexed.size(); ++i) {
            s = LookUpEnglish(words.indexed[i], dict, *index,
                              i == 0 ? found : &one);
            if (!s.ok() || i == 0) continue;
            std::vector<std::uint32_t> both;
            std::set_intersection(found->offsets.begin(), found->offsets.end(),
                                  one.offsets.begin(), one.offsets.end(),
                                  std::back_inserter(both));
            found->offsets = std::move(both);
          }
          return s;
        });
  }
  searches->push_back(std::move(search));
  return s;
}

bool FoundNothing(const std::vector<Search>& searches) {
  return std::all_of(searches.begin(), searches.end(),
                     [](const Search& s) { return s.lines.empty(); });
}

bool AnyCommon(const std::vector<LineRef>& lines, const DictionarySet& set) {
  return std::any_of(lines.begin(), lines.end(), [&](LineRef at) {
    return format::IsCommon(set.Line(at));
  });
}

// Whether `text` holds the words `query` one after the other, the first
// in lower case or in capitals alone, outside quotes and parentheses: as
// an English word, not a name, a transliteration ("Nihon-shoki") or a
// word quoted ("desu").
bool HoldsAsEnglish(std::string_view text,
                    const std::vector<std::string>& query) {
  std::size_t matched = 0;
  int depth = 0;
  bool quoted = false;
  const auto& letter = format::kLetters.letter;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (c == '"') quoted = !quoted;
    if (letter[static_cast<unsigned char>(c)] == 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && letter[static_cast<unsigned char>(text[end])])
      ++end;
    const std::string_view word = text.substr(i, end - i);
    const std::string& want = query[matched];
    // A name or a transliteration is capitalized ("Nihon"); an English word
    // is not, unless it is in capitals alone ("I", "TV").
    const bool capitals = std::none_of(
        word.begin(), word.end(), [](char l) { return l >= 'a' && l <= 'z'; });
    bool same = depth == 0 && !quoted && word.size() == want.size() &&
                (matched > 0 || (c >= 'a' && c <= 'z') || capitals);
    for (std::size_t k = 0; same && k < word.size(); ++k)
      same = letter[static_cast<unsigned char>(word[k])] == want[k];
    matched = same ? matched + 1 : 0;
    if (matched == query.size()) return true;
    i = end;
  }
  return false;
}

// How the lines the English search found hold its words as English: in a
// common line, only in lines not common, or in none. The names' lines are
// not asked: their glosses are romanised names ("Inu"), and the dictionary
// of words says what is English.
enum class AsEnglish { kNone, kRare, kCommon };
AsEnglish HowEnglish(const Search& english, const DictionarySet& set) {
  AsEnglish as = AsEnglish::kNone;
  if (english.words.empty()) return as;
  for (const LineRef ref : english.lines) {
    if (set.part(ref.part).kind == DictionaryKind::kNames) continue;
    const std::string_view line = set.Line(ref);
    bool holds = false;
    const format::Glosses g =
        format::ForEachGloss(line, [&](const format::Gloss& gloss) {
          holds = holds || HoldsAsEnglish(gloss.text, english.words);
        });
    if (!holds) continue;
    if (g.common) return AsEnglish::kCommon;
    as = AsEnglish::kRare;
  }
  return as;
}

// Whether a kana search found a line whose headword or reading is its kana
// itself, not only its beginning: katakana and hiragana alike, and long
// vowels as the search matches them; with `common`, a common line of the
// dictionary of words.
bool FoundAsTyped(const Search& kana, const DictionarySet& set,
                  bool common = false) {
  const bool loose = kana.match.loose_long_vowels;
  const std::string folded = loose ? LooseKana(kana.euc) : FoldKana(kana.euc);
  return std::any_of(kana.lines.begin(), kana.lines.end(), [&](LineRef ref) {
    if (common && set.part(ref.part).kind != DictionaryKind::kWords)
      return false;
    const std::string_view line = set.Line(ref);
    const format::LineHead head = format::ReadHead(line);
    return (CompareKana(head.headword, folded, loose) == KanaCompare::kEqual ||
            CompareKana(head.reading, folded, loose) == KanaCompare::kEqual) &&
           (!common || format::IsCommon(line));
  });
}

// The most senses a line of `lines` has: a word of many meanings is much
// used.
int MostSenses(const std::vector<LineRef>& lines, const DictionarySet& set) {
  int most = 0;
  for (const LineRef at : lines)
    most = std::max(
        most,
        format::ForEachGloss(set.Line(at), [](const format::Gloss&) {}).senses);
  return most;
}

// One search per dictionary form of `word` (EUC-JP), of a class its lines
// allow: the shortest chains first, then those with a common line, then
// those of more senses (きた: 来る before 着る).
base::Status Deinflected(std::string_view word, const Deinflector& deinflector,
                         KindWordLines& words, std::vector<Search>* searches) {
  std::vector<Search> found;
  std::vector<bool> common;
  std::vector<int> senses;
  std::vector<LineRef> lines;
  for (const Inflection& inflection : deinflector.Deinflect(word)) {
    if (found.size() == kMostForms) break;
    if (std::any_of(found.begin(), found.end(),
                    [&](const Search& f) { return f.euc == inflection.form; }))
      continue;
    base::Status s = base::Status::Ok();
    if (FirstWord({inflection}, words, &lines, &s) < 0) {
      if (!s.ok()) return s;
      continue;
    }
    Search search;
    search.as = SearchKind::kDeinflected;
    search.key = EucToUtf8(inflection.form);
    search.euc = inflection.form;
    search.lines = lines;
    search.via = inflection.via;
    common.push_back(AnyCommon(lines, words.set()));
    senses.push_back(MostSenses(lines, words.set()));
    found.push_back(std::move(search));
  }
  std::vector<std::size_t> order(found.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(
      order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tuple(found[a].via.size(), !common[a], -senses[a]) <
               std::tuple(found[b].via.size(), !common[b], -senses[b]);
      });
  for (const std::size_t i : order) searches->push_back(std::move(found[i]));
  return base::Status::Ok();
}

// The words of `text` (UTF-8, `euc` in EUC-JP), then a search per word
// found, each once.
base::Status Split(std::string_view text, std::string_view euc,
                   const QueryOptions& options, KindWordLines& words,
                   KindWordLines* names, std::vector<Search>* searches) {
  Search split;
  split.as = SearchKind::kSplit;
  split.key = std::string(text);
  bool reader_failed = false;
  base::Status s =
      options.texts != nullptr
          ? options.texts->Cut(text, words, names, &split.split,
                               &reader_failed)
          : SplitText(euc, *options.deinflector, words, names, &split.split);
  if (!s.ok()) return s;
  if (options.texts != nullptr)
    split.longest_match_why = options.texts->LongestMatchWhy();
  std::vector<Search> found;
  for (const TextWord& w : split.split) {
    if (w.key.empty() ||
        std::any_of(found.begin(), found.end(),
                    [&](const Search& f) { return f.key == w.key; }))
      continue;
    Search search;
    search.as = w.via.empty() ? SearchKind::kWord : SearchKind::kDeinflected;
    search.key = w.key;
    search.euc = w.euc;
    search.lines = w.lines;
    search.via = w.via;
    found.push_back(std::move(search));
  }
  // A split that found no word tells nothing.
  if (found.empty()) return base::Status::Ok();
  searches->push_back(std::move(split));
  for (Search& f : found) searches->push_back(std::move(f));
  return base::Status::Ok();
}

// The deinflected and split searches that `options` asks for after those
// of the Japanese `text` (UTF-8, `euc` in EUC-JP) as typed. Inflections
// and sentences are read with the dictionary of words; a sentence's names
// with the dictionary of names too.
base::Status Extras(std::string_view text, std::string_view euc,
                    const QueryOptions& options, DictionarySet& set,
                    std::vector<Search>* searches) {
  if (options.deinflector == nullptr ||
      (options.kinds & KindBit(DictionaryKind::kWords)) == 0)
    return base::Status::Ok();
  if (options.deinflect == Extra::kNever && options.split == Extra::kNever)
    return base::Status::Ok();
  KindWordLines few(set, DictionaryKind::kWords, WordLines::Words::kFew);
  base::Status s = few.status();
  if (!s.ok() || few.empty()) return s;
  const auto wanted = [&](Extra e) {
    switch (e) {
      case Extra::kNever:
        return false;
      case Extra::kAlways:
        return true;
      case Extra::kIfNoWord: {
        std::vector<LineRef> lines;
        s = few.Lines(euc, &lines);
        return s.ok() && lines.empty();
      }
      case Extra::kIfNothingFound:
        break;
    }
    return FoundNothing(*searches);
  };
  const bool deinflect = wanted(options.deinflect);
  if (!s.ok()) return s;
  if (deinflect) s = Deinflected(euc, *options.deinflector, few, searches);
  // A single character is a word or nothing.
  if (s.ok() && wanted(options.split) && !euc.empty() &&
      EucCharLength(static_cast<unsigned char>(euc[0])) < euc.size()) {
    KindWordLines many(set, DictionaryKind::kWords, WordLines::Words::kMany);
    s = many.status();
    std::optional<KindWordLines> names;
    if (s.ok() && set.Has(DictionaryKind::kNames) &&
        (options.kinds & KindBit(DictionaryKind::kNames)) != 0) {
      names.emplace(set, DictionaryKind::kNames, WordLines::Words::kMany);
      s = names->status();
    }
    if (s.ok())
      s = Split(text, euc, options, many,
                names && !names->empty() ? &*names : nullptr, searches);
  }
  return s;
}

// Whether `line` is the word of the Japanese search `typed` itself: its
// headword is the query, or its headword or reading the query's kana.
bool IsTheWord(const Search& typed, std::string_view line) {
  const format::LineHead head = format::ReadHead(line);
  if (typed.as == SearchKind::kKanji) return head.headword == typed.euc;
  const bool loose = typed.match.loose_long_vowels;
  const std::string folded = loose ? LooseKana(typed.euc) : FoldKana(typed.euc);
  return CompareKana(head.headword, folded, loose) == KanaCompare::kEqual ||
         CompareKana(head.reading, folded, loose) == KanaCompare::kEqual;
}

// Puts the dictionary forms, searches [forms, end) of `searches`, where
// the query's search as typed, at `typed`, is no common word (query.h).
void FormsInPlace(std::size_t typed, std::size_t forms,
                  const DictionarySet& set, std::vector<Search>* searches) {
  if (forms >= searches->size() ||
      (*searches)[forms].as != SearchKind::kDeinflected)
    return;
  std::size_t end = forms;
  while (end < searches->size() &&
         (*searches)[end].as == SearchKind::kDeinflected)
    ++end;
  Search& as_typed = (*searches)[typed];
  // A search that found nothing shows nothing: it may stay where it is.
  if (as_typed.lines.empty()) return;
  std::vector<LineRef> word, rest;
  for (const LineRef ref : as_typed.lines) {
    const std::string_view line = set.Line(ref);
    const bool common_word =
        set.part(ref.part).kind == DictionaryKind::kWords &&
        format::IsCommon(line) && IsTheWord(as_typed, line);
    (common_word ? word : rest).push_back(ref);
  }
  const auto at = [&](std::size_t i) {
    return searches->begin() + static_cast<std::ptrdiff_t>(i);
  };
  if (word.empty()) {
    std::rotate(at(typed), at(forms), at(end));
    return;
  }
  if (rest.empty()) return;
  Search after;
  after.as = as_typed.as;
  after.key = as_typed.key;
  after.euc = as_typed.euc;
  after.match = as_typed.match;
  after.lines = std::move(rest);
  after.rest = true;
  as_typed.lines = std::move(word);
  searches->insert(at(end), std::move(after));
}

// The search of romaji as kana, after the English one: left out where
// the query is an English word its kana is not, and put first where the
// kana is the word meant (see LookUpLatin).
base::Status RomajiAsKana(const Query& query, const QueryOptions& options,
                          AsEnglish english, DictionarySet& files,
                          std::vector<Search>* searches) {
  const bool english_word = english != AsEnglish::kNone;
  base::Status s = Kana(query, files, options.kinds, searches);
  Search& as_kana = searches->back();
  const bool word = s.ok() && FoundAsTyped(as_kana, files);
  if (s.ok() && options.romaji == Romaji::kUnlessEnglish && english_word &&
      !word) {
    searches->pop_back();
  } else if (s.ok() && searches->size() == 2) {
    std::erase_if(searches->front().lines, [&](LineRef ref) {
      return files.part(ref.part).kind == DictionaryKind::kNames;
    });
    if (word && (!english_word || (english == AsEnglish::kRare &&
                                   FoundAsTyped(as_kana, files, true))))
      std::swap((*searches)[0], (*searches)[1]);
  }
  return s;
}

// A headword in Latin letters or digits that no gloss spells (ＯＬ,
// "office lady"): asked only where the English search finds nothing, as
// the list of such headwords takes a pass over the dictionary to make.
base::Status LatinHeadwords(const Query& query, const QueryOptions& options,
                            DictionarySet& files,
                            std::vector<Search>* searches) {
  base::Status s = base::Status::Ok();
  std::string euc, bad;
  if (Utf8ToEucJp(query.text, &euc, &bad)) {
    Search heads;
    s = Headwords(query.text, FoldHeadword(euc), false, files, options.kinds,
                  &heads);
    // Only what the searches before did not find.
    std::vector<LineRef> found;
    for (const Search& before : *searches)
      found.insert(found.end(), before.lines.begin(), before.lines.end());
    std::sort(found.begin(), found.end());
    std::erase_if(heads.lines, [&](LineRef ref) {
      return std::binary_search(found.begin(), found.end(), ref);
    });
    if (s.ok() && !heads.lines.empty()) searches->push_back(std::move(heads));
  }
  return s;
}

// A word in Latin letters is read as an inflection of romaji only when it
// is no English word ("tabeta", not "name"), and split only when nothing
// finds it.
base::Status RomajiForms(const Query& query, const QueryOptions& options,
                         bool english_word, DictionarySet& files,
                         std::vector<Search>* searches) {
  QueryOptions latin = options;
  if (english_word) latin.deinflect = Extra::kNever;
  const bool as_kana = std::any_of(
      searches->begin(), searches->end(),
      [](const Search& one) { return one.as == SearchKind::kKana; });
  if (latin.split != Extra::kNever) latin.split = Extra::kIfNothingFound;
  base::Status s = base::Status::Ok();
  if (as_kana && !query.kana_euc.empty()) {
    const std::size_t forms = searches->size();
    s = Extras(query.kana, query.kana_euc, latin, files, searches);
    const auto typed = std::find_if(
        searches->begin(), searches->end(),
        [](const Search& one) { return one.as == SearchKind::kKana; });
    if (s.ok())
      FormsInPlace(static_cast<std::size_t>(typed - searches->begin()), forms,
                   files, searches);
  }
  return s;
}

// The searches of a query in Latin letters: English, romaji as kana,
// headwords in Latin letters, and the dictionary forms romaji may inflect.
//
// Romaji is looked up as kana (always with Romaji::kAlso; with
// kUnlessEnglish when it is no English word of the dictionary, or its kana
// is a word), and then a names line answers it only through its kana,
// ranked as names are, not as the romanisation its gloss is. The kana
// search comes first when its kana is a word and the query is no English
// word (nihon: 日本), or when its kana is a common word and the English is
// only a gloss of lines not common (sayonara: さよなら, not "sayonara
// sale").
base::Status LookUpLatin(const Query& query, const QueryOptions& options,
                         DictionarySet& files, std::vector<Search>* searches) {
  base::Status s = base::Status::Ok();
  AsEnglish english = AsEnglish::kNone;
  if (options.romaji != Romaji::kOnly) {
    s = English(query.text, files, options.kinds, searches);
    // Asked only of romaji: whether it is read as kana too, and first.
    if (s.ok() && query.romaji) english = HowEnglish(searches->front(), files);
  }
  const bool kana = options.romaji == Romaji::kOnly ||
                    (query.romaji && options.romaji != Romaji::kNever);
  if (s.ok() && kana)
    s = RomajiAsKana(query, options, english, files, searches);
  if (s.ok() && options.romaji != Romaji::kOnly &&
      searches->front().as == SearchKind::kEnglish &&
      searches->front().lines.empty() &&
      (searches->size() == 1 || searches->back().lines.empty())) {
    s = LatinHeadwords(query, options, files, searches);
  }
  if (s.ok()) {
    s = RomajiForms(query, options, english != AsEnglish::kNone, files,
                    searches);
  }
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
      return "kana";
    case SearchKind::kDeinflected:
      return "deinflected";
    case SearchKind::kSplit:
      return "split";
    case SearchKind::kHeadword:
      return "headword";
    case SearchKind::kWord:
      break;
  }
  return "word";
}

std::string HowInflected(const Search& search) {
  std::string text;
  for (const std::string& step : search.via)
    text += (text.empty() ? "" : ", ") + step;
  return text + " of " + search.key;
}

Query ReadQuery(std::string_view typed) {
  Query q;
  q.typed = std::string(typed);
  q.text = FoldWidth(typed);
  const std::size_t begin = q.text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) {
    q.text.clear();
    return q;
  }
  q.text = q.text.substr(begin, q.text.find_last_not_of(" \t\r\n") - begin + 1);
  if (IsLatinText(q.text)) {
    q.kind = Query::Kind::kLatin;
    q.romaji = RomajiToHiragana(q.text, &q.kana);
    if (!q.romaji) q.kana.clear();
    if (!q.romaji || !Utf8ToEucJp(q.kana, &q.kana_euc, &q.bad))
      q.kana_euc.clear();
  } else if (Utf8ToEucJp(q.text, &q.euc, &q.bad)) {
    q.kind = Query::Kind::kJapanese;
  } else {
    q.kind = IsUtf8(q.typed) ? Query::Kind::kNoEucJp : Query::Kind::kNotUtf8;
  }
  return q;
}

base::Status LookUpQuery(const Query& query, const QueryOptions& options,
                         DictionarySet& files, std::vector<Search>* searches) {
  searches->clear();
  const std::string& typed = query.typed;
  base::Status s = base::Status::Ok();
  switch (query.kind) {
    case Query::Kind::kEmpty:
      return base::Status::Invalid("the query is empty");
    case Query::Kind::kNotUtf8:
    case Query::Kind::kNoEucJp:
      return base::Status::Invalid(base::Format(
          "\"%.*s\": %s", static_cast<int>(typed.size()),
          typed.data(),
          query.kind == Query::Kind::kNoEucJp
              ? ("the character \"" + query.bad +
                 "\" has no EUC-JP form, so no dictionary line holds it")
                    .c_str()
              : "the query is not UTF-8"));
    case Query::Kind::kLatin:
      s = LookUpLatin(query, options, files, searches);
      break;
    case Query::Kind::kJapanese: {
      JapaneseMatch match;
      match.contains = options.contains;
      searches->push_back({});
      s = Japanese(query.text, query.euc, match, files, options.kinds,
                   &searches->back());
      if (s.ok()) s = Extras(query.text, query.euc, options, files, searches);
      if (s.ok()) FormsInPlace(0, 1, files, searches);
      break;
    }
  }
  // A file changed under the look-up explains any fault it met.
  if (base::Status changed = files.AfterRead(); !changed.ok()) s = changed;
  return s;
}

}  // namespace lookix
