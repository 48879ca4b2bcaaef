#include "answer/answer.h"

#include <algorithm>
#include <new>
#include <utility>

#include "format/edict_line.h"
#include "text/encoding.h"

namespace lookix {

namespace {

QueryOptions LookUpOptions(const AnswerOptions& o) {
  QueryOptions q;
  CopyLookUpOptions(o, &q);
  return q;
}

// The search of a query that no dictionary line can hold, since one of its
// characters has no EUC-JP form: nothing found, and why.
SearchAnswer NotInEucJp(const Query& query, std::size_t start) {
  SearchAnswer a;
  a.search.as = SearchKind::kKanji;
  a.search.key = query.text;
  a.search.not_indexed =
      "the character \"" + query.bad +
      "\" has no EUC-JP form, so no dictionary line holds it";
  a.start = start;
  return a;
}

// The text of the sentence's word whose dictionary form `key` is, or
// nothing.
std::string WordOf(const std::vector<TextWord>& words, const std::string& key) {
  for (const TextWord& w : words)
    if (w.key == key) return w.text;
  return {};
}

// Keeps the lines of `a` whose match is `loosest` or closer, with what the
// ranking learnt of them in *ranked when the lines are ranked.
void KeepClose(const AnswerOptions& options, const DictionarySet& set,
               SearchAnswer* a, std::vector<RankedLine>* ranked) {
  std::vector<LineRef>& lines = a->search.lines;
  if (options.ranked) {
    Rank(a->search, set, &lines, lines.size(), ranked);
    std::erase_if(*ranked, [&](const RankedLine& r) {
      return r.match > options.loosest;
    });
    lines.clear();
    for (const RankedLine& r : *ranked) lines.push_back(r.ref);
  } else {
    std::erase_if(lines, [&](LineRef ref) {
      return HowMatches(a->search, set.Line(ref)) > options.loosest;
    });
  }
}

// The entries of the page of `a` that `options` asks for, its lines ranked
// first when asked; fails when they pass the budget's bytes, *bytes the
// bytes given so far.
base::Status Page(const AnswerOptions& options, const DictionarySet& set,
                  SearchAnswer* a, std::size_t* bytes) {
  std::vector<LineRef>& lines = a->search.lines;
  const bool senses = options.detail == Detail::kSenses;
  std::vector<RankedLine> ranked;
  const std::size_t first =
      options.limit > lines.size()
          ? lines.size()
          : std::min(lines.size(), options.start + options.limit);
  if (options.loosest != LineMatch::kWithin) {
    KeepClose(options, set, a, &ranked);
  } else if (options.ranked) {
    // What the ranking learnt is handed on for entries parsed for a
    // reader; the lines alone need only their order.
    Rank(a->search, set, &lines, first, senses ? &ranked : nullptr);
  }
  a->total = lines.size();
  a->start = options.start;
  const std::size_t end = std::min(first, lines.size());
  a->count = end > a->start ? end - a->start : 0;
  if (!senses) return base::Status::Ok();
  a->entries.reserve(a->count);
  for (const LineRef ref : a->page()) {
    Entry& e = a->entries.emplace_back();
    e.ref = ref;
    const DictionarySet::Part& part = set.part(ref.part);
    e.dictionary = part.kind;
    e.part = part.name;
    e.line = set.Line(ref);
    *bytes += e.line.size();
    if (options.budget.bytes != 0 && *bytes > options.budget.bytes)
      return base::Status::TooMuchWork(
          "the look-up would read more of the dictionary than it may");
    const std::size_t i = a->start + a->entries.size() - 1;
    if (i < ranked.size()) {
      e.match = ranked[i].match;
      e.key = ranked[i].key;
      e.common = ranked[i].common;
    }
    ParseLine(e.line, &e);
    if (ranked.empty()) e.match = HowMatches(a->search, e.line);
  }
  return base::Status::Ok();
}

std::size_t LinesFound(const std::vector<Search>& searches) {
  std::size_t n = 0;
  for (const Search& s : searches) n += s.lines.size();
  return n;
}

void Answer1(std::string_view typed, const AnswerOptions& options,
             DictionarySet& set, Answer* a) {
  a->query = ReadQuery(typed);
  const Query& query = a->query;
  switch (query.kind) {
    case Query::Kind::kEmpty:
      a->fault = base::Status::Invalid("the query is empty");
      return;
    case Query::Kind::kNotUtf8:
      a->fault = base::Status::Invalid("\"" + query.typed +
                                       "\": the query is not UTF-8");
      return;
    case Query::Kind::kNoEucJp:
      a->searches.push_back(NotInEucJp(query, options.start));
      return;
    case Query::Kind::kLatin:
    case Query::Kind::kJapanese:
      break;
  }
  std::vector<Search> searches;
  base::Status s = LookUpQuery(query, LookUpOptions(options), set, &searches);
  if (s.ok() && options.budget.lines != 0 &&
      LinesFound(searches) > options.budget.lines)
    s = base::Status::TooMuchWork(
        "the query finds more lines than a look-up may read");
  std::size_t bytes = 0;
  for (std::size_t i = 0; s.ok() && i < searches.size(); ++i) {
    Search& search = searches[i];
    if (search.as == SearchKind::kSplit) {
      a->sentence = std::move(search.key);
      a->words = std::move(search.split);
      a->longest_match_why = std::move(search.longest_match_why);
      a->words_at = a->searches.size();
      continue;
    }
    SearchAnswer one;
    one.search = std::move(search);
    a->searches.push_back(std::move(one));
  }
  for (std::size_t i = 0; s.ok() && i < a->searches.size(); ++i) {
    SearchAnswer& one = a->searches[i];
    one.word = WordOf(a->words, one.search.key);
    s = Page(options, set, &one, &bytes);
  }
  // The lines were read after the look-up: they too must be whole.
  if (s.ok()) s = set.AfterRead();
  if (s.ok() && options.kanjidic != nullptr)
    s = AnswerKanji(query.text, *options.kanjidic, options.most_kanji, false,
                    &a->kanji);
  if (s.ok() && options.suggestions != nullptr && !a->found()) {
    const Suggester* suggester = options.suggestions->Get(set, &s);
    if (s.ok())
      a->suggestions = suggester->ForQuery(
          query, options.romaji, options.most_edits, options.most_suggestions);
  }
  a->fault = FaultOf(std::move(s), set);
}

}  // namespace

bool Answer::found() const {
  return std::any_of(searches.begin(), searches.end(),
                     [](const SearchAnswer& s) { return s.total > 0; });
}

base::Status FaultOf(base::Status fault, const DictionarySet& set) {
  if (fault.ok() || fault.fault() == base::Fault::kInvalid ||
      fault.fault() == base::Fault::kTooMuchWork ||
      fault.fault() == base::Fault::kShortOfMemory)
    return fault;
  if (fault.fault() != base::Fault::kOutdated && set.Outdated())
    return fault.As(base::Fault::kOutdated);
  return fault;
}

Answer AnswerQuery(std::string_view typed, const AnswerOptions& options,
                   DictionarySet& set) {
  Answer a;
  // A look-up that asks more memory than there is fails alone.
  try {
    Answer1(typed, options, set, &a);
  } catch (const std::bad_alloc&) {
    a = Answer();
    a.fault = base::Status::ShortOfMemory("not enough memory for this look-up");
  }
  if (!a.fault.ok()) {
    // Nothing of a look-up that failed is shown: its lines may be gone.
    a.searches.clear();
    a.words.clear();
    a.kanji.clear();
  }
  a.missing = set.missing();
  return a;
}

base::Status AnswerKanji(std::string_view text, const Kanjidic& kanjidic,
                         std::size_t most, bool every,
                         std::vector<KanjiAnswer>* kanji) {
  kanji->clear();
  for (std::size_t i = 0; i < text.size() && kanji->size() < most;) {
    char32_t cp;
    const std::size_t n = DecodeUtf8(text.substr(i), &cp);
    if (n == 0)
      return base::Status::Invalid("\"" + std::string(text) +
                                   "\" is not UTF-8");
    KanjiAnswer k;
    k.character = std::string(text.substr(i, n));
    i += n;
    if (!every &&
        std::any_of(kanji->begin(), kanji->end(), [&](const KanjiAnswer& o) {
          return o.character == k.character;
        }))
      continue;
    std::string euc, bad;
    k.found =
        Utf8ToEucJp(k.character, &euc, &bad) && kanjidic.Find(euc, &k.details);
    kanji->push_back(std::move(k));
  }
  return kanjidic.AfterRead();
}

}  // namespace lookix
